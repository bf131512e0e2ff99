// gauge.cpp - the progress dialog, its bar and its flicker-free lines.
#include "gauge/gauge.h"

#include "install/install.h"

// Zero while no dialog is open; the functions that write to the dialog test it first.
HWND hwndProDlg;
// Counts PROOPEN calls, including one whose dialog could not be created, so each needs its
// PROCLOSE.
int nProOpen;
COLORREF rgbProFore;
COLORREF rgbProBack;

namespace {

// The dialog procedure's instance thunk, which has to outlive the dialog.
FARPROC lpfnProDlg;

#define PRO_TEXT_SIZE 200
#define STEXT_SIZE 128

// Sends a bar message to the open dialog's bar; 0 when none is open.
int proBarMessage(UINT msg, WORD wParam) {
  if (hwndProDlg == 0) return 0;
  // Sent, not posted, so the bar has been repainted by the time this returns.
  SendDlgItemMessage(hwndProDlg, IDC_PROBAR, msg, wParam, 0);
  return 1;
}

// Invalidates without erasing and repaints at once.
void proRepaint(HWND hwnd) {
  InvalidateRect(hwnd, nullptr, FALSE);
  // Paints without waiting for the message loop, so progress shows even while a long copy pumps no
  // messages.
  UpdateWindow(hwnd);
}

// The percentage is drawn twice at the same place, once clipped to the done part and once to the
// rest with the colours exchanged, so a digit that the split crosses changes colour in the middle.
void proPaintBar(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  RECT rc;
  GetClientRect(hwnd, &rc);
  FrameRect(hdc, &rc, (HBRUSH)GetStockObject(BLACK_BRUSH));
  InflateRect(&rc, -1, -1);

  WORD wRange = GetWindowWord(hwnd, PROW_RANGE);
  // Guards the divisions below against a range of zero; the position is then held to the range, so
  // the text never passes 100%.
  if (wRange == 0) wRange = 1;
  WORD wPos = GetWindowWord(hwnd, PROW_POS);
  if (wPos > wRange) wPos = wRange;

  // The product is taken in 32 bits because it can exceed 16. The 1 steps over the left frame
  // line: with rc.right 201, position 50 of 100 splits at 101, and position 0 splits at 1, which
  // leaves the done part empty.
  int xSplit = (int)((DWORD)(WORD)rc.right * wPos / wRange + 1);
  RECT rcDone = rc;
  rcDone.right = xSplit;
  RECT rcRest = rc;
  rcRest.left = xSplit;

  char szPercent[8];
  wsprintf(szPercent, "%3d%%", (int)((DWORD)wPos * 100 / wRange));
  int cch = lstrlen(szPercent);
  DWORD dwExtent = GetTextExtent(hdc, szPercent, cch);
  int xText = (WORD)(rc.right - LOWORD(dwExtent)) >> 1;
  int yText = (WORD)(rc.bottom - HIWORD(dwExtent)) >> 1;

  SetBkColor(hdc, rgbProFore);
  SetTextColor(hdc, rgbProBack);
  // ETO_OPAQUE fills the rectangle in the same call that draws the text, so no separate erase is
  // needed.
  ExtTextOut(hdc, xText, yText, ETO_OPAQUE | ETO_CLIPPED, &rcDone, szPercent, cch, nullptr);
  SetBkColor(hdc, rgbProBack);
  SetTextColor(hdc, rgbProFore);
  ExtTextOut(hdc, xText, yText, ETO_OPAQUE | ETO_CLIPPED, &rcRest, szPercent, cch, nullptr);
  EndPaint(hwnd, &ps);
}

void proPaintText(HWND hwnd) {
  char szText[STEXT_SIZE];
  int cch = GetWindowText(hwnd, szText, sizeof szText);
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  RECT rc;
  GetClientRect(hwnd, &rc);
  SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
  SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
  // The opaque fill covers the old text along with drawing the new, which is what lets FNTEXT
  // refuse WM_ERASEBKGND.
  ExtTextOut(hdc, 0, 0, ETO_OPAQUE, &rc, szText, cch, nullptr);
  EndPaint(hwnd, &ps);
}

BOOL proRegister(HINSTANCE hInstance, LPCSTR lpszClass, WNDPROCFN lpfnProc, int cbWndExtra) {
  WNDCLASS wc = {};
  // A change of size repaints the whole window, since the bar's split and its centred text depend
  // on the size.
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = lpfnProc;
  wc.cbWndExtra = cbWndExtra;
  wc.hInstance = hInstance;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
  wc.lpszClassName = lpszClass;
  return RegisterClass(&wc) != 0;
}

}  // namespace

int PROINIT(HINSTANCE hPrevInstance, HINSTANCE hInstance) {
  rgbProFore = fMono ? RGB(0, 0, 0) : RGB(0, 0, 255);
  rgbProBack = RGB(255, 255, 255);
  // Window classes are shared between instances, so only the first registers them, while the
  // colours above are set in each. The 4 extra bytes hold the two words at PROW_RANGE and
  // PROW_POS.
  if (hPrevInstance == 0 && !proRegister(hInstance, "PRO", ProBarProc, 4)) return 0;
  return 1;
}

int CONTROLINIT(HINSTANCE hPrevInstance, HINSTANCE hInstance) {
  if (hPrevInstance == 0 && !proRegister(hInstance, "stext", FNTEXT, 0)) return 0;
  return 1;
}

HWND PROOPEN(HWND hwndOwner, int nId) {
  ++nProOpen;
  if (hwndProDlg == 0) {
    lpfnProDlg = MakeProcInstance((FARPROC)ProDlgProc, hInstWS);
    hwndProDlg = CreateDialog(hInstWS, MAKEINTRESOURCE(nId != 0 ? nId : DLG_PROGRESS), hwndOwner, (DLGPROC)lpfnProDlg);
    if (hwndProDlg != 0) {
      ShowWindow(hwndProDlg, SW_SHOWNORMAL);
      UpdateWindow(hwndProDlg);
    } else {
      // Creation failed: the thunk is released now, because PROCLOSE frees it only along with a
      // dialog.
      FreeProcInstance(lpfnProDlg);
      lpfnProDlg = nullptr;
    }
  }
  // This also runs for a nested call, so opening again resets the progress of a dialog already on
  // the screen.
  PROSETBARRANGE(100);
  PROSETBARPOS(0);
  return hwndProDlg;
}

int PROCLOSE(void) {
  // A PROCLOSE too many is ignored and does not take the count below zero.
  if (nProOpen > 0) --nProOpen;
  if (nProOpen == 0 && hwndProDlg != 0) {
    DestroyWindow(hwndProDlg);
    // Freed only after DestroyWindow, which still sends messages through the thunk.
    FreeProcInstance(lpfnProDlg);
    lpfnProDlg = nullptr;
    hwndProDlg = 0;
  }
  return 1;
}

int PROSETTEXT(int nLine, LPCSTR lpszText) {
  if (hwndProDlg == 0) return 0;
  SetDlgItemText(hwndProDlg, nLine, lpszText);
  return 1;
}

int ProPrintf(int nLine, LPCSTR lpszFormat, ...) {
  if (hwndProDlg == 0) return 0;
  char szText[PRO_TEXT_SIZE];
  va_list args;
  va_start(args, lpszFormat);
  // Longer text is cut to the buffer.
  wvnsprintf(szText, sizeof szText, lpszFormat, args);
  va_end(args);
  SetDlgItemText(hwndProDlg, nLine, szText);
  return 1;
}

int PROSETBARRANGE(WORD wRange) { return proBarMessage(PROM_SETRANGE, wRange); }

int PROSETBARPOS(WORD wPos) { return proBarMessage(PROM_SETPOS, wPos); }

int PRODELTAPOS(WORD wDelta) { return proBarMessage(PROM_ADDPOS, wDelta); }

void PROCLEAR(HWND hDlg) {
  // ProDlgProc passes its own handle, because during WM_INITDIALOG CreateDialog has not returned
  // and hwndProDlg is still zero.
  if (hDlg == 0) hDlg = hwndProDlg;
  if (hDlg == 0) return;
  // Relies on the four line identifiers being consecutive.
  for (int nLine = IDC_PROLINE1; nLine <= IDC_PROLINE4; ++nLine) SetDlgItemText(hDlg, nLine, "");
}

BOOL ProDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      PROCLEAR(hDlg);
      WSDLGINIT(hDlg);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) {
        // The dialog stays open; the main window acts on the request when messages are next
        // dispatched, as WSYIELD does between files.
        PostMessage(hwndWS, WM_COMMAND, IDM_EXITREQUEST, 0);
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

LRESULT ProBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      SetWindowWord(hwnd, PROW_RANGE, 100);
      SetWindowWord(hwnd, PROW_POS, 0);
      return 0;
    case PROM_SETRANGE:
      SetWindowWord(hwnd, PROW_RANGE, (WORD)wParam);
      proRepaint(hwnd);
      return 0;
    case PROM_SETPOS:
      SetWindowWord(hwnd, PROW_POS, (WORD)wParam);
      proRepaint(hwnd);
      return 0;
    case PROM_ADDPOS:
      // The sum may pass the range; it is stored as it is and limited only when painted, so 101 of
      // 100 shows as 100%.
      SetWindowWord(hwnd, PROW_POS, (WORD)(GetWindowWord(hwnd, PROW_POS) + wParam));
      proRepaint(hwnd);
      return 0;
    case WM_PAINT:
      proPaintBar(hwnd);
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT FNTEXT(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_ERASEBKGND:
      return 0;
    case WM_SETTEXT:
      // The default procedure stores the text, which proPaintText then reads back, so it must run
      // before the repaint.
      DefWindowProc(hwnd, msg, wParam, lParam);
      proRepaint(hwnd);
      return 0;
    case WM_PAINT:
      proPaintText(hwnd);
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}
