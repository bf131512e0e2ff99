// The Program Manager stand-in: a DDE server window for PROGMAN.
#include "shell/progman.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "kernel/module.h"
#include "shell/progman_commands.h"
#include "shell/progman_desktop.h"
#include "shell/progman_groups.h"
#include "shell/progman_grp.h"
#include "win16/kernel.h"

namespace win16::shell {
namespace {

constexpr char kClass[] = "Progman";
constexpr char kService[] = "PROGMAN";
constexpr char kCaption[] = "Program Manager";
constexpr WORD kAckPositive = 0x8000;
constexpr size_t kMaxText = 255;
constexpr size_t kMaxCommands = 64 * 1024;
// Where a new item's icon goes in the group's window: rows of icons, in pixels.
constexpr int kIconSpacing = 75;
constexpr int kIconsPerRow = 4;

struct Server {
  HWND hwnd = 0;
  ProgmanGroups groups;
  std::string current;  // the group items go to
  std::vector<HWND> clients;
  bool fExit = false;
};

Server g_server;

bool IsNumber(const std::string &text) {
  return !text.empty() && text.size() <= 5 &&
         std::all_of(text.begin(), text.end(), [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); });
}

// An icon index: any decimal that the command language's integers hold.
bool IsIconIndex(const std::string &text) {
  if (text.empty() || text.size() > 10 ||
      !std::all_of(text.begin(), text.end(), [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); }))
    return false;
  return std::stoll(text) <= std::numeric_limits<int>::max();
}

bool Fits(const std::vector<std::string> &args) {
  return std::all_of(args.begin(), args.end(), [](const std::string &arg) { return arg.size() <= kMaxText; });
}

bool CreateGroup(const std::string &name) {
  if (name.empty()) return false;
  ProgmanGroup *pGroup = g_server.groups.Find(name);
  if (pGroup == nullptr) pGroup = g_server.groups.Add(name);
  if (pGroup == nullptr) return false;
  g_server.current = pGroup->name;
  ExportGroup(*pGroup);
  return true;
}

bool DeleteGroup(const std::string &name) {
  ProgmanGroup *pGroup = g_server.groups.Find(name);
  if (pGroup == nullptr) return false;
  std::string stored = pGroup->name;
  if (lstrcmpi(g_server.current.c_str(), stored.c_str()) == 0) g_server.current.clear();
  g_server.groups.Remove(stored);
  RemoveGroupExport(stored);
  return true;
}

bool AddItem(const std::vector<std::string> &args) {
  ProgmanGroup *pGroup = g_server.groups.Find(g_server.current);
  if (pGroup == nullptr || args[0].empty()) return false;
  ProgmanItem item;
  item.command = args[0];
  item.title = args.size() > 1 ? args[1] : "";
  item.icon = args.size() > 2 ? args[2] : "";
  if (args.size() > 3 && !args[3].empty()) {
    if (!IsIconIndex(args[3])) return false;
    item.iconIndex = std::stoi(args[3]);
  }
  item.image = StandInIcon();
  item.x = int16_t(kIconSpacing * int(pGroup->items.size() % kIconsPerRow) + kIconSpacing / 2);
  item.y = int16_t(kIconSpacing * int(pGroup->items.size() / kIconsPerRow) + kIconSpacing / 2);
  pGroup->items.push_back(std::move(item));
  if (!g_server.groups.Save(*pGroup)) {
    pGroup->items.pop_back();  // the file as it was: too full, or not writable
    return false;
  }
  ExportGroup(*pGroup);
  return true;
}

bool ShowGroup(const std::string &name, const std::string &show) {
  ProgmanGroup *pGroup = g_server.groups.Find(name);
  if (pGroup == nullptr || !IsNumber(show)) return false;
  int nShow = std::stoi(show);
  if (nShow < 1 || nShow > 8) return false;
  int nWas = pGroup->show;
  pGroup->show = nShow;
  if (!g_server.groups.Save(*pGroup)) {
    pGroup->show = nWas;
    return false;
  }
  return true;
}

bool Carry(const ProgmanCommand &command) {
  const std::vector<std::string> &args = command.args;
  if (!Fits(args)) return false;
  if (command.name == "creategroup") return CreateGroup(args[0]);
  if (command.name == "deletegroup") return DeleteGroup(args[0]);
  if (command.name == "additem") return AddItem(args);
  if (command.name == "showgroup") return ShowGroup(args[0], args[1]);
  // exitprogman: saving is what every change did already.
  if (!args.empty() && !args[0].empty() && !IsNumber(args[0])) return false;
  g_server.fExit = true;
  return true;
}

bool Execute(HGLOBAL hCommands) {
  const char *psz = static_cast<const char *>(GlobalLock(hCommands));
  if (psz == nullptr) return false;
  std::string text(psz, strnlen(psz, std::min<size_t>(GlobalSize(hCommands), kMaxCommands)));
  GlobalUnlock(hCommands);
  std::vector<ProgmanCommand> commands;
  if (!ParseProgmanCommands(text, commands)) return false;
  return std::all_of(commands.begin(), commands.end(), Carry);
}

bool NamesProgman(ATOM atom) {
  if (atom == 0) return true;
  char szName[16];
  return GlobalGetAtomName(atom, szName, sizeof szName) > 0 && lstrcmpi(szName, kService) == 0;
}

void Forget(HWND hwndClient) {
  auto &clients = g_server.clients;
  clients.erase(std::remove(clients.begin(), clients.end(), hwndClient), clients.end());
}

LRESULT CALLBACK ProgmanProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  HWND hwndClient = HWND(wParam);
  switch (uMsg) {
    case WM_DDE_INITIATE:
      if (hwndClient != hwnd && NamesProgman(LOWORD(lParam)) && NamesProgman(HIWORD(lParam))) {
        Forget(hwndClient);
        g_server.clients.push_back(hwndClient);
        SendMessage(hwndClient, WM_DDE_ACK, WPARAM(hwnd), MAKELONG(GlobalAddAtom(kService), GlobalAddAtom(kService)));
      }
      return 0;
    case WM_DDE_EXECUTE: {
      HGLOBAL hCommands = HIWORD(lParam);
      bool fOk = Execute(hCommands);
      PostMessage(hwndClient, WM_DDE_ACK, WPARAM(hwnd), MAKELONG(fOk ? kAckPositive : 0, hCommands));
      if (g_server.fExit) {
        for (HWND hwndOther : g_server.clients) PostMessage(hwndOther, WM_DDE_TERMINATE, WPARAM(hwnd), 0);
        g_server.clients.clear();
        DestroyWindow(hwnd);
      }
      return 0;
    }
    case WM_DDE_TERMINATE:
      // A client ends the conversation: answered in kind.
      if (std::find(g_server.clients.begin(), g_server.clients.end(), hwndClient) != g_server.clients.end()) {
        PostMessage(hwndClient, WM_DDE_TERMINATE, WPARAM(hwnd), 0);
        Forget(hwndClient);
      }
      return 0;
    case WM_DESTROY:
      g_server = Server{};
      return 0;
    default:
      return DefWindowProc(hwnd, uMsg, wParam, lParam);
  }
}

}  // namespace

HWND StartProgman() {
  if (IsWindow(g_server.hwnd)) return g_server.hwnd;
  HINSTANCE hInstance = win16::module::CurrentInstance();
  WNDCLASS wcKnown;
  if (!GetClassInfo(hInstance, kClass, &wcKnown)) {
    WNDCLASS wc{};
    wc.lpfnWndProc = ProgmanProc;
    wc.hInstance = hInstance;
    wc.lpszClassName = kClass;
    if (!RegisterClass(&wc)) return 0;
  }
  g_server = Server{};
  std::vector<std::string> refused;
  g_server.groups.Load(refused);
  g_server.hwnd = CreateWindow(kClass, kCaption, WS_OVERLAPPED, 0, 0, 0, 0, 0, 0, hInstance, nullptr);
  // A group file it cannot read stays as it is, and the user hears of it.
  for (const std::string &text : refused) MessageBox(0, text.c_str(), kCaption, MB_OK | MB_ICONEXCLAMATION);
  return g_server.hwnd;
}

}  // namespace win16::shell
