// The menus a program has, by handle: made from the module's menu tables
// or by the layer (the system menu), destroyed with their popups.
#include <map>
#include <memory>

#include "user/menu.h"
#include "win16/resources.h"
#include "win16/user.h"

namespace win16::user {

namespace {

constexpr HMENU kFirstMenu = 0x0400;

std::map<HMENU, std::unique_ptr<Menu>> g_menus;
HMENU g_nextMenu = kFirstMenu;

}  // namespace

HMENU NewMenu() {
  HMENU hMenu = g_nextMenu++;
  g_menus[hMenu] = std::make_unique<Menu>();
  return hMenu;
}

Menu *LookupMenu(HMENU hMenu) {
  auto it = g_menus.find(hMenu);
  return it == g_menus.end() ? nullptr : it->second.get();
}

}  // namespace win16::user

using namespace win16::user;

HMENU LoadMenu(HINSTANCE hInstance, LPCSTR lpMenuName) {
  const MenuResource *pResource = Win16FindMenu(hInstance, lpMenuName);
  if (pResource == nullptr) {
    return 0;
  }
  HMENU hBar = NewMenu();
  Menu *pPopup = nullptr;
  for (size_t i = 0; i < pResource->cItems; ++i) {
    const MenuItemResource &r = pResource->pItems[i];
    MenuItem item{r.pszText ? r.pszText : "", r.wId, r.wFlags, 0};
    if (r.nDepth == 0) {
      if (r.wFlags & MF_POPUP) {
        item.hPopup = NewMenu();
        pPopup = LookupMenu(item.hPopup);
      } else {
        pPopup = nullptr;
      }
      LookupMenu(hBar)->items.push_back(item);
    } else if (pPopup) {
      pPopup->items.push_back(item);
    }
  }
  return hBar;
}

BOOL DestroyMenu(HMENU hMenu) {
  Menu *pMenu = LookupMenu(hMenu);
  if (pMenu == nullptr) {
    return FALSE;
  }
  for (const MenuItem &item : pMenu->items) {
    if (item.hPopup) {
      DestroyMenu(item.hPopup);
    }
  }
  g_menus.erase(hMenu);
  return TRUE;
}
