// sequence.cpp - the installer itself: start-up, the destination dialog,
// the free-space check and the order of the installation (files, Program
// Manager groups, the help association), with the hidden main window that
// takes the exit request.
#include "copy/copy.h"
#include "dos/dos.h"
#include "gauge/gauge.h"
#include "infparse/infparse.h"
#include "install/install.h"
#include "progdde/progdde.h"
#include "resources/resources.h"

namespace {

const char szAppClass[] = "FendralInstall";

// The first character of the destination is its drive's letter.  An empty
// destination names no drive (0 would ask for the current one).
int wsDestDrive(void) { return szSetupPath[0] == '\0' ? -1 : (BYTE)szSetupPath[0] - 64; }

// A count of bytes as the INF gives it: the leading decimal digits, as an
// unsigned 64-bit number (one too big for that reads as the largest).
unsigned long long wsParseBytes(LPCSTR lpsz) {
  unsigned long long ullValue = 0;
  for (; *lpsz >= '0' && *lpsz <= '9'; ++lpsz) {
    unsigned uDigit = (unsigned)(*lpsz - '0');
    if (ullValue > (~0ULL - uDigit) / 10) return ~0ULL;
    ullValue = ullValue * 10 + uDigit;
  }
  return ullValue;
}

// TRUE (the user told, naming it) when the INF is too big to be read.
BOOL wsInfTooBig(LPCSTR lpszPath) {
  struct _stat st;
  if (_stat(lpszPath, &st) != 0 || st.st_size <= INF_MAX_FILE) return FALSE;
  char szFormat[STRING_SIZE], szText[STRING_SIZE + _MAX_PATH];
  wnsprintf(szText, sizeof szText, WSLOADSZ(IDS_INFTOOBIG, szFormat), lpszPath);
  MessageBox(0, szText, szCaption, MB_ICONEXCLAMATION | MB_OK);
  return TRUE;
}

BOOL wsRegisterMain(HINSTANCE hInstance) {
  WNDCLASS wc = {};
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS | CS_BYTEALIGNCLIENT;
  wc.lpfnWndProc = APPWNDPROC;
  wc.hInstance = hInstance;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
  wc.lpszClassName = szAppClass;
  return RegisterClass(&wc) != 0;
}

void wsStartupError(UINT wId) {
  char szText[STRING_SIZE];
  MessageBox(0, WSLOADSZ(wId, szText), szCaption, MB_ICONEXCLAMATION | MB_OK);
  WSNOTEREASON(szText);
}

// Registers the help viewer for .HLP files unless something is registered.
void wsHelpAssociation(void) {
  char szValue[128];
  GetProfileString("Extensions", "hlp", "", szValue, sizeof szValue);
  if (szValue[0] == '\0') WriteProfileString("Extensions", "hlp", "winhelp.exe ^.hlp");
}

}  // namespace

int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
  if (!AppInit(hInstance, hPrevInstance, lpCmdLine, nCmdShow)) {
    WSREPORTEND(END_FAILED);
    return 0;
  }
  for (;;) {
    if (fDialog(DLG_INSTALL, hwndWS, WSINSTALLDLG) == 0) {
      DestroyWindow(hwndWS);
      WSREPORTEND(END_NOTHINGDONE);
      return 1;
    }
    if (FNCHECKDISKSPACE()) break;
    FNOKMSGBOX(IDS_NODESTSPACE);
  }
  PROOPEN(hwndWS, 0);
  char szSection[STRING_SIZE];
  if (!WSCOPY(WSLOADSZ(IDS_APPCOPY, szSection))) {
    WSREPORTEND(fQuitSeen ? END_CANCELLED : END_FAILED);
    return 0;
  }
  WSPROGMAN(hwndWS);
  wsHelpAssociation();
  WSREPORTEND(END_INSTALLED);
  return 1;
}

int AppInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR, int) {
  hInstWS = hInstance;
  WSSTARTWAIT();
  char szName[STRING_SIZE];
  OFSTRUCT of;
  if (OpenFile(WSLOADSZ(IDS_INFNAME, szName), &of, OF_EXIST) == HFILE_ERROR) {
    WSENDWAIT();
    wsStartupError(IDS_NOINF);
    return 0;
  }
  if (wsInfTooBig(of.szPathName)) {
    WSENDWAIT();
    return 0;
  }
  GlobalCompact((DWORD)-1);
  PINF pinf = INFOPEN(of.szPathName);
  WSENDWAIT();
  if (pinf == nullptr) {
    wsStartupError(IDS_NOMEMORY);
    return 0;
  }
  HDC hdc = GetDC(0);
  fMono = GetDeviceCaps(hdc, NUMCOLORS) == 2;
  ReleaseDC(0, hdc);
  if (hPrevInstance == 0 && !wsRegisterMain(hInstance)) return 0;
  hwndWS = CreateWindow(szAppClass, szCaption, WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, 0, 0, hInstance, nullptr);
  if (hwndWS == 0) return 0;
  if (!CONTROLINIT(hPrevInstance, hInstance) || !PROINIT(hPrevInstance, hInstance) ||
      !DDEINIT(hInstance, hPrevInstance))
    return 0;
  DOSCWD(szDiskPath);
  return 1;
}

BOOL WSINSTALLDLG(HWND hDlg, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: {
      WSDLGINIT(hDlg);
      char szKey[STRING_SIZE], szDir[128];
      WSLOADSZ(IDS_DEFDIR, szKey);
      if (!INFLOOKUP(szKey, szDir, sizeof szDir)) szDir[0] = '\0';
      // DOS names are upper case, the INF's default too.
      AnsiUpper(szDir);
      SetDlgItemText(hDlg, IDC_SETUPPATH, szDir);
      HWND hwndEdit = GetDlgItem(hDlg, IDC_SETUPPATH);
      SetFocus(hwndEdit);
      int cch = lstrlen(szDir);
      SendMessage(hwndEdit, EM_SETSEL, 0, MAKELONG(cch, cch));
      return FALSE;  // the focus is set
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          GetDlgItemText(hDlg, IDC_SETUPPATH, szSetupPath, PATH_SIZE - 1);
          if (wsCheckDestination()) {
            EndDialog(hDlg, 1);
          } else {
            // The dialog stays, with the text as typed, ready to be mended.
            HWND hwndEdit = GetDlgItem(hDlg, IDC_SETUPPATH);
            SetFocus(hwndEdit);
            int cch = GetWindowTextLength(hwndEdit);
            SendMessage(hwndEdit, EM_SETSEL, 0, MAKELONG(cch, cch));
          }
          return TRUE;
        case IDCANCEL:
          if (FNERRORMSG(IDS_EXITQUERY)) EndDialog(hDlg, 0);
          return TRUE;
      }
      return FALSE;
    case WM_SYSCOMMAND:
      return (wParam & 0xFFF0) == SC_TASKLIST;
  }
  return FALSE;
}

int FNCHECKDISKSPACE(void) {
  char szKey[STRING_SIZE], szValue[64];
  WSLOADSZ(IDS_MINSPACE, szKey);
  unsigned long long ullNeeded = INFLOOKUP(szKey, szValue, sizeof szValue) ? wsParseBytes(szValue) : 0;
  long long llFree = DOSDISKFREESPACE(wsDestDrive());
  return llFree >= 0 && ullNeeded <= (unsigned long long)llFree;
}

LRESULT APPWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COMMAND:
      return APPCOMMAND(hwnd, msg, LOWORD(wParam), lParam);
    case WM_DESTROY:
      PostQuitMessage(0);
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT APPCOMMAND(HWND hwnd, UINT, WPARAM wId, LPARAM) {
  if (wId == IDM_EXITREQUEST && FNERRORMSG(IDS_EXITQUERY)) {
    PROCLOSE();
    DestroyWindow(hwnd);
  }
  return 0;
}
