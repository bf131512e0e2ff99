// gauge.h - the progress dialog: four status lines, the percentage bar
// (class "PRO"), the F3 hint and a Cancel button that posts the exit
// request.  The lines are "stext" controls, which repaint themselves at
// once without erasing first.
#pragma once

#include <win16.h>

// The progress dialog and its controls.
#define DLG_PROGRESS 400
#define IDC_PROLINE1 4001  // the phase
#define IDC_PROLINE2 4002  // the file or group
#define IDC_PROLINE3 4003  // the Program Manager item
#define IDC_PROLINE4 4004  // emptied; nothing writes it
#define IDC_PROBAR 401

// The bar's messages; wParam is the new range, position or increment.
#define PROM_SETRANGE (WM_USER + 0)
#define PROM_SETPOS (WM_USER + 2)
#define PROM_ADDPOS (WM_USER + 4)

// The bar's window words: the range and the position.
#define PROW_RANGE 0
#define PROW_POS 2

extern HWND hwndProDlg;
extern int nProOpen;
extern COLORREF rgbProFore;
extern COLORREF rgbProBack;

// Registration at start-up; 1, or 0 when the class cannot be registered.
int PROINIT(HINSTANCE hPrevInstance, HINSTANCE hInstance);
int CONTROLINIT(HINSTANCE hPrevInstance, HINSTANCE hInstance);
// Opens the dialog (nId 0 means DLG_PROGRESS) unless it is open, counts the
// call, and sets the bar to 0 of 100; returns the dialog.
HWND PROOPEN(HWND hwndOwner, int nId);
// Uncounts one PROOPEN; the last destroys the dialog.  Returns 1.
int PROCLOSE(void);
// Each returns 1, or 0 when no dialog is open.
int PROSETTEXT(int nLine, LPCSTR lpszText);
int ProPrintf(int nLine, LPCSTR lpszFormat, ...);
int PROSETBARRANGE(WORD wRange);
int PROSETBARPOS(WORD wPos);
int PRODELTAPOS(WORD wDelta);
// Empties lines 4001 to 4004 of hDlg, or of the progress dialog for 0.
void PROCLEAR(HWND hDlg);

BOOL ProDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT ProBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT FNTEXT(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
