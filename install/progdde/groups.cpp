// groups.cpp - the product's groups and items, as Program Manager
// commands, and Program Manager's window setting.
#include "gauge/gauge.h"
#include "infparse/infparse.h"
#include "install/install.h"
#include "progdde/progdde.h"
#include "resources/resources.h"

HWND hWndProgman;
const char szProgman[] = "PROGMAN";

namespace {

// A field of an INF line, and a field quoted: every character may double.
#define FIELD_SIZE 128
#define QUOTED_SIZE(cb) (2 * (cb) + 2)
#define GROUPCMD_SIZE (QUOTED_SIZE(FIELD_SIZE) + 32)
#define ITEMCMD_SIZE (2 * QUOTED_SIZE(PROGMAN_PATH_SIZE) + QUOTED_SIZE(FIELD_SIZE) + 32)

// lpszOut = the text between double quotes, its quotes doubled and its
// control characters made blanks: one argument of the command language
// whatever the text holds.  lpszOut holds QUOTED_SIZE(cb) bytes for a text
// of less than cb characters.
void fmQuote(LPSTR lpszOut, LPCSTR lpsz) {
  *lpszOut++ = '"';
  for (; *lpsz != '\0'; ++lpsz) {
    char ch = (BYTE)*lpsz < ' ' ? ' ' : *lpsz;
    if (ch == '"') *lpszOut++ = '"';
    *lpszOut++ = ch;
  }
  *lpszOut++ = '"';
  *lpszOut = '\0';
}

// Sends a command whose one argument is the group's name.
int fmGroupCommand(LPCSTR lpszFormat, LPCSTR lpszGroup) {
  char szName[QUOTED_SIZE(FIELD_SIZE)];
  char szCommand[GROUPCMD_SIZE];
  char szGroup[FIELD_SIZE];
  lstrcpyn(szGroup, lpszGroup, sizeof szGroup);
  fmQuote(szName, szGroup);
  wnsprintf(szCommand, sizeof szCommand, lpszFormat, szName);
  return DDEEXEC(hWndProgman, szCommand);
}

// Program Manager did not take the command about the group, or about the
// item (lpszItem) of it: the user is told which, and whether it refused
// the command or did not answer in time.  The installation goes on.
void fmReportRefused(LPCSTR lpszGroup, LPCSTR lpszItem) {
  char szFormat[STRING_SIZE], szText[STRING_SIZE + 2 * FIELD_SIZE];
  UINT wId = lpszItem ? IDS_ITEMREFUSED : IDS_GROUPREFUSED;
  if (fDdeTimedOut) wId = lpszItem ? IDS_ITEMUNANSWERED : IDS_GROUPUNANSWERED;
  WSLOADSZ(wId, szFormat);
  if (lpszItem) {
    wnsprintf(szText, sizeof szText, szFormat, lpszItem, lpszGroup);
  } else {
    wnsprintf(szText, sizeof szText, szFormat, lpszGroup);
  }
  MessageBox(0, szText, WSLOADSZ(IDS_INSTALLERROR, nullptr), MB_ICONEXCLAMATION | MB_OK);
}

}  // namespace

void GENERATEPROGMANPATH(LPCSTR lpszPath, LPSTR lpszOut) {
  wnsprintf(lpszOut, PROGMAN_PATH_SIZE, "%s\\%s", szSetupPath, FILENAME(lpszPath));
}

void SETPROGMANSIZE(void) {
  int cx = GetSystemMetrics(SM_CXSCREEN);
  int cy = GetSystemMetrics(SM_CYSCREEN);
  char szValue[64];
  wsprintf(szValue, "%d %d %d %d 1", cx / 10, cy / 10, cx - cx / 10, cy - 2 * (cy / 10));
  WritePrivateProfileString("Settings", "Window", szValue, "progman.ini");
}

HWND FMOPEN(LPCSTR lpszGroup, BOOL fDelete) {
  if (hWndProgman == 0) {
    hWndProgman = DDEINITIATE(szProgman, szProgman);
    if (hWndProgman == 0) return 0;
    BringWindowToTop(hWndProgman);
    ShowWindow(hWndProgman, SW_RESTORE);
    EnableWindow(hWndProgman, FALSE);
  }
  if (fDelete) fmGroupCommand("[deletegroup(%s)]", lpszGroup);
  if (!fmGroupCommand("[creategroup(%s)]", lpszGroup)) {
    // Its items would go into whichever group was current.
    fmReportRefused(lpszGroup, nullptr);
    return 0;
  }
  return hWndProgman;
}

int FMACTIVATE(LPCSTR lpszGroup) { return fmGroupCommand("[creategroup(%s)]", lpszGroup); }

int FMMINIMIZE(LPCSTR lpszGroup) { return fmGroupCommand("[showgroup(%s,2)]", lpszGroup); }

int FMADDITEM(LPCSTR lpszTitle, LPCSTR lpszCmdLine, LPCSTR lpszIcon, int nIndex) {
  char szTitle[QUOTED_SIZE(FIELD_SIZE)];
  char szCmdLine[QUOTED_SIZE(PROGMAN_PATH_SIZE)];
  char szIcon[QUOTED_SIZE(PROGMAN_PATH_SIZE)] = "";
  char szText[PROGMAN_PATH_SIZE];
  lstrcpyn(szText, lpszTitle, FIELD_SIZE);
  fmQuote(szTitle, szText);
  lstrcpyn(szText, lpszCmdLine, sizeof szText);
  fmQuote(szCmdLine, szText);
  if (lpszIcon != nullptr) {
    lstrcpyn(szText, lpszIcon, sizeof szText);
    fmQuote(szIcon, szText);
  }
  char szCommand[ITEMCMD_SIZE];
  wnsprintf(szCommand, sizeof szCommand, "[additem(%s,%s,%s,%ld)]", szCmdLine, szTitle, szIcon, (LONG)nIndex);
  return DDEEXEC(hWndProgman, szCommand);
}

void FMCLOSE(void) {
  HWND hwndTo = hWndProgman;
  if (hwndTo != 0) {
    EnableWindow(hwndTo, TRUE);
    DDEEXEC(hwndTo, "[exitprogman(1)]");
    // Program Manager ends the conversation itself; its terminate is
    // answered as it comes.  One that never comes gets ours.
    if (hwndServer == hwndTo) DDEWAIT(hwndTo);
    if (hwndServer == hwndTo) PostMessage(hwndTo, WM_DDE_TERMINATE, (WPARAM)hwndDDE, 0);
  }
  hWndProgman = 0;
  hwndServer = 0;
}

void ACTIVATEMAIN(void) {
  char szSection[STRING_SIZE], szGroup[FIELD_SIZE], szOpen[FIELD_SIZE];
  for (LPCSTR lpszLine = INFFINDSECTION(nullptr, WSLOADSZ(IDS_PROGMANGROUPS, szSection)); lpszLine != nullptr;
       lpszLine = INFNEXTLINE(lpszLine)) {
    if (INFPARSEFIELD(lpszLine, 2, szOpen, sizeof szOpen)) {
      INFPARSEFIELD(lpszLine, 1, szGroup, sizeof szGroup);
      FMACTIVATE(szGroup);
      return;
    }
  }
}

int WSPROGMAN(HWND hwndOwner) {
  SETPROGMANSIZE();
  char szSection[STRING_SIZE];
  LPCSTR lpszGroups = INFFINDSECTION(nullptr, WSLOADSZ(IDS_PROGMANGROUPS, szSection));
  if (lpszGroups == nullptr) return 0;
  PROOPEN(hwndOwner, 0);
  PROSETTEXT(IDC_PROLINE1, WSLOADSZ(IDS_BUILDINGGROUPS, nullptr));
  PROSETBARRANGE((WORD)INFLINECOUNT(lpszGroups));

  char szGroup[FIELD_SIZE], szField[FIELD_SIZE], szTitle[FIELD_SIZE];
  char szCmdLine[PROGMAN_PATH_SIZE], szIcon[PROGMAN_PATH_SIZE];
  for (LPCSTR lpszLine = lpszGroups; lpszLine != nullptr; lpszLine = INFNEXTLINE(lpszLine)) {
    INFPARSEFIELD(lpszLine, 1, szGroup, sizeof szGroup);
    PROSETTEXT(IDC_PROLINE2, szGroup);
    if (FMOPEN(szGroup, TRUE)) {
      for (LPCSTR lpszItem = INFFINDSECTION(nullptr, szGroup); lpszItem != nullptr; lpszItem = INFNEXTLINE(lpszItem)) {
        BOOL fIcon = INFPARSEFIELD(lpszItem, 3, szField, sizeof szField);
        if (fIcon) GENERATEPROGMANPATH(szField, szIcon);
        int nIndex = INFPARSEFIELD(lpszItem, 4, szField, sizeof szField) ? (int)ATOI(szField) : 0;
        INFPARSEFIELD(lpszItem, 1, szTitle, sizeof szTitle);
        INFPARSEFIELD(lpszItem, 2, szField, sizeof szField);
        GENERATEPROGMANPATH(szField, szCmdLine);
        PROSETTEXT(IDC_PROLINE3, szTitle);
        if (!FMADDITEM(szTitle, szCmdLine, fIcon ? szIcon : nullptr, nIndex)) fmReportRefused(szGroup, szTitle);
      }
    }
    PRODELTAPOS(1);
  }
  for (LPCSTR lpszLine = lpszGroups; lpszLine != nullptr; lpszLine = INFNEXTLINE(lpszLine)) {
    if (!INFPARSEFIELD(lpszLine, 2, szField, sizeof szField) || szField[0] == '\0') {
      INFPARSEFIELD(lpszLine, 1, szGroup, sizeof szGroup);
      FMMINIMIZE(szGroup);
    }
  }
  ACTIVATEMAIN();
  FMCLOSE();
  PROCLOSE();
  return 1;
}
