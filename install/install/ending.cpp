// ending.cpp - what the installer leaves on the terminal when it ends: where
// it installed and how to start the product, that it was cancelled and what
// stays, or why it failed.
#include "infparse/infparse.h"
#include "install/install.h"
#include "resources/resources.h"

char szEndReason[200];

namespace {

// A host path as a shell reads it: quoted when it holds anything but the
// characters of plain names.
void ShellWord(LPCSTR lpszPath, LPSTR lpszOut, int cbOut) {
  BOOL fPlain = TRUE;
  for (LPCSTR p = lpszPath; *p; ++p) {
    char ch = *p;
    if (!((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '/' || ch == '.' ||
          ch == '_' || ch == '-' || ch == '=' || ch == '+' || ch == ',' || ch == ':'))
      fPlain = FALSE;
    if (ch == '\'') {
      wnsprintf(lpszOut, cbOut, "%s", lpszPath);  // no quoting holds it; shown as it is
      return;
    }
  }
  wnsprintf(lpszOut, cbOut, fPlain ? "%s" : "'%s'", lpszPath);
}

// The first program item of the first group the INF makes: the group's and
// the item's names and the program's file name.
BOOL FirstProgramItem(LPSTR lpszGroup, LPSTR lpszItem, LPSTR lpszProgram, int cb) {
  char szSection[STRING_SIZE];
  LPCSTR lpszGroups = INFFINDSECTION(nullptr, WSLOADSZ(IDS_PROGMANGROUPS, szSection));
  if (lpszGroups == nullptr || !INFPARSEFIELD(lpszGroups, 1, lpszGroup, cb)) return FALSE;
  LPCSTR lpszLine = INFFINDSECTION(nullptr, lpszGroup);
  return lpszLine != nullptr && INFPARSEFIELD(lpszLine, 1, lpszItem, cb) && INFPARSEFIELD(lpszLine, 2, lpszProgram, cb);
}

}  // namespace

void WSREPORTEND(int nEnd) {
  static char szText[1200];
  char szFormat[STRING_SIZE], szHostDir[400] = "";
  if (szSetupPath[0] != '\0' && Win16GetHostPath(szSetupPath, szHostDir, sizeof szHostDir) >= sizeof szHostDir) {
    szHostDir[0] = '\0';
  }
  char szWhere[PATH_SIZE + sizeof szHostDir + 4];
  wnsprintf(szWhere, sizeof szWhere, szHostDir[0] ? "%s (%s)" : "%s", szSetupPath, szHostDir);
  switch (nEnd) {
    case END_INSTALLED: {
      char szGroup[80], szItem[80], szProgram[80];
      if (!FirstProgramItem(szGroup, szItem, szProgram, sizeof szGroup)) {
        wnsprintf(szText, sizeof szText, WSLOADSZ(IDS_ENDINSTALLED, szFormat), szWhere);
        break;
      }
      char szIni[400] = "", szDosProgram[PATH_SIZE], szHostProgram[400] = "";
      Win16GetPcIniPath(szIni, sizeof szIni);
      // Where the groups put it: the destination and the file's name.
      lstrcpyn(szDosProgram, szSetupPath, sizeof szDosProgram);
      CATPATH(szDosProgram, sizeof szDosProgram, FILENAME(szProgram));
      Win16GetHostPath(szDosProgram, szHostProgram, sizeof szHostProgram);
      char szIniWord[410], szProgramWord[410];
      ShellWord(szIni, szIniWord, sizeof szIniWord);
      ShellWord(szHostProgram, szProgramWord, sizeof szProgramWord);
      wnsprintf(szText, sizeof szText, WSLOADSZ(IDS_ENDSTARTIT, szFormat), szWhere, szGroup, szItem, szIniWord,
                szProgramWord);
      break;
    }
    case END_NOTHINGDONE:
      WSLOADSZ(IDS_ENDNOTHING, szText);
      break;
    case END_CANCELLED:
      wnsprintf(szText, sizeof szText, WSLOADSZ(IDS_ENDCANCELLED, szFormat), szWhere);
      break;
    default:
      wnsprintf(szText, sizeof szText, WSLOADSZ(szSetupPath[0] ? IDS_ENDFAILED : IDS_ENDFAILEDEARLY, szFormat),
                szEndReason[0] ? szEndReason : "an error", szWhere);
      break;
  }
  Win16SayOnExit(szText);
}

void WSNOTEREASON(LPCSTR lpszText) {
  // One line: the message's line breaks become blanks.
  int i = 0;
  for (; lpszText[i] != '\0' && i < (int)sizeof szEndReason - 1; ++i) {
    szEndReason[i] = lpszText[i] == '\n' || lpszText[i] == '\r' ? ' ' : lpszText[i];
  }
  while (i > 0 && szEndReason[i - 1] == ' ') --i;
  szEndReason[i] = '\0';
}
