// win16/resources.h - a program's resources as C++ tables.
//
// A program describes its dialogs, menus, string table and icons the way a
// resource script would, one line per control or item, and hands the lot to
// the layer at start-up (see win16/boot.h).  Resources are named by string
// ("UPDATE") or by number (MAKEINTRESOURCE(11)), as the SDK's are.
#pragma once

#include "win16/types.h"

// A resource's name: a string, or a number when `pszName` is null.
struct ResourceName {
  const char *pszName;
  WORD wId;
};

// One control of a dialog template: CONTROL "text", id, "class", style, x, y, cx, cy
// in dialog units.  For an icon control the text names the icon resource.
struct DialogItemResource {
  const char *pszText;
  int nId;
  const char *pszClass;  // "button", "static", "edit", "combobox", "listbox"
  DWORD dwStyle;
  int x, y, cx, cy;
};

struct DialogResource {
  ResourceName name;
  DWORD dwStyle;
  int x, y, cx, cy;  // dialog units
  const char *pszCaption;
  const char *pszMenu;  // menu resource name, or null
  int nPointSize;
  const char *pszFaceName;
  const DialogItemResource *pItems;
  size_t cItems;
};

// A menu is a flat list: items of depth 0 are the menu bar's popups (flag
// MF_POPUP), items of depth 1 are the commands of the popup above them.
struct MenuItemResource {
  int nDepth;
  const char *pszText;
  WORD wId;
  WORD wFlags;  // MF_ flags
};

struct MenuResource {
  ResourceName name;
  const MenuItemResource *pItems;
  size_t cItems;
};

struct StringResource {
  UINT wId;
  const char *pszText;
};

// An icon as a small picture of text cells, rows separated by '\n'.
struct IconResource {
  ResourceName name;
  const char *pszCells;
};

struct ModuleResources {
  const char *pszModuleName;  // "Update", "Install"
  WORD cbStack;               // from the module definition
  WORD cbLocalHeap;           // the local heap's size, the limit of LocalAlloc
  const DialogResource *pDialogs;
  size_t cDialogs;
  const MenuResource *pMenus;
  size_t cMenus;
  const StringResource *pStrings;
  size_t cStrings;
  const IconResource *pIcons;
  size_t cIcons;
};

#define W16_COUNTOF(a) (sizeof(a) / sizeof((a)[0]))

// Makes the instance of a program module in this process and returns its
// handle.  A process runs one program, so it makes one instance.
HINSTANCE Win16CreateInstance(const ModuleResources *pModule);

// Lookups by name as the SDK's resource calls take it: a string (compared
// without regard to case) or MAKEINTRESOURCE(n).  Null when there is none.
const ModuleResources *Win16InstanceResources(HINSTANCE hInstance);
const DialogResource *Win16FindDialog(HINSTANCE hInstance, LPCSTR lpName);
const MenuResource *Win16FindMenu(HINSTANCE hInstance, LPCSTR lpName);
const IconResource *Win16FindIcon(HINSTANCE hInstance, LPCSTR lpName);
const char *Win16FindString(HINSTANCE hInstance, UINT wId);
