// oversize.cpp - the members that DOS cannot show: files of 4 GB or more on
// a transfer disk, which no search lists.  The walk notes them directory by
// directory; the run tells the user once which ones it passed over.
#include "engine/engine.h"
#include "resources/resources.h"

namespace {

// The paths noted, one a line, as many as the message can show.
char szPassedOver[PATH_SIZE * 4];
// The ones noted beyond those.
DWORD cMorePassedOver;

BOOL IsNoted(LPCSTR lpszPath) {
  for (LPCSTR p = szPassedOver; *p;) {
    char szLine[PATH_SIZE];
    int cch = 0;
    while (p[cch] && p[cch] != '\r' && cch < PATH_SIZE - 1) {
      szLine[cch] = p[cch];
      ++cch;
    }
    szLine[cch] = '\0';
    if (lstrcmp(szLine, lpszPath) == 0) return TRUE;
    p += cch;
    if (*p == '\r') ++p;
  }
  return FALSE;
}

void Note(LPCSTR lpszPath) {
  if (IsNoted(lpszPath)) return;
  int cchList = lstrlen(szPassedOver);
  int cchPath = lstrlen(lpszPath);
  if (cchList + cchPath + 2 > (int)sizeof szPassedOver) {
    cMorePassedOver = AddCount(cMorePassedOver, 1);
    return;
  }
  wnsprintf(szPassedOver + cchList, (int)sizeof szPassedOver - cchList, "%s%s", cchList ? "\r" : "", lpszPath);
}

}  // namespace

void NoteOversizeMembers(LPCSTR lpszSourceMask) {
  char szDir[PATH_SIZE];
  lstrcpyn(szDir, lpszSourceMask, sizeof szDir);
  CutToDirectory(szDir);
  int cchDir = lstrlen(szDir);
  // The root keeps its back-slash, a directory loses it.
  if (cchDir > 3) szDir[cchDir - 1] = '\0';
  char szName[13];
  for (UINT i = 0; Win16FindOversizeFile(szDir, i, szName); ++i) {
    char szPath[PATH_SIZE];
    wnsprintf(szPath, sizeof szPath, "%s%s%s", szDir, cchDir > 3 ? "\\" : "", szName);
    Note(szPath);
  }
}

void ForgetPassedOverMembers(void) {
  szPassedOver[0] = '\0';
  cMorePassedOver = 0;
}

void ShowPassedOverMembers(void) {
  if (szPassedOver[0] == '\0') return;
  char szMore[64] = "";
  if (cMorePassedOver != 0) {
    wnsprintf(szMore, sizeof szMore, "\r%s%lu%s", LoadMsgString(IDS_ANDMORE1, 2), cMorePassedOver,
              LoadMsgString(IDS_ANDMORE2, 3));
  }
  wnsprintf(szMsg2, sizeof szMsg2, "%s\r%s%s", LoadMsgString(IDS_TOOBIGFORDOS, 0), szPassedOver, szMore);
  MessageBeep(0);
  MessageBox(hwndProgress, szMsg2, nullptr, MB_OK | MB_ICONINFORMATION);
}
