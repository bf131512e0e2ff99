// win16/gdi.h - painting: device contexts on the screen's cell canvas.
//
// Coordinates are pixels.  The screen is a canvas of text cells of 8x16
// pixels; a cell belongs to a rectangle when its centre lies inside it, and
// a character drawn at (x, y) lands in the cell that holds that point.  Text
// extents are 8 pixels a character and 16 a line.
#pragma once

#include "win16/types.h"

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define SYSTEM_FIXED_FONT 16

// ExtTextOut options.
#define ETO_GRAYED 0x0001
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

// DrawText formats.
#define DT_TOP 0x0000
#define DT_LEFT 0x0000
#define DT_CENTER 0x0001
#define DT_RIGHT 0x0002
#define DT_VCENTER 0x0004
#define DT_BOTTOM 0x0008
#define DT_WORDBREAK 0x0010
#define DT_SINGLELINE 0x0020
#define DT_EXPANDTABS 0x0040
#define DT_NOCLIP 0x0100
#define DT_CALCRECT 0x0400
#define DT_NOPREFIX 0x0800

// GetDeviceCaps.
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMFONTS 22
#define NUMCOLORS 24
#define LOGPIXELSX 88
#define LOGPIXELSY 90

typedef struct tagPAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[16];
} PAINTSTRUCT, *LPPAINTSTRUCT;

// Device contexts.  GetDC's context covers the client area; a null window
// gives the whole screen.
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC hdc);
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT lpPaint);
void EndPaint(HWND hwnd, const PAINTSTRUCT *lpPaint);

// The update region.  A null rectangle means the whole client area.  Any
// number of invalidations before the window paints make one WM_PAINT.
void InvalidateRect(HWND hwnd, LPCRECT lprc, BOOL fErase);
void UpdateWindow(HWND hwnd);

// Brushes: a stock brush, a solid brush, or a system colour index plus one
// (COLOR_WINDOW + 1) wherever a brush is taken.
HGDIOBJ GetStockObject(int nObject);
HBRUSH CreateSolidBrush(COLORREF clr);
BOOL DeleteObject(HGDIOBJ hObject);

int FillRect(HDC hdc, LPCRECT lprc, HBRUSH hbr);
int FrameRect(HDC hdc, LPCRECT lprc, HBRUSH hbr);

COLORREF SetBkColor(HDC hdc, COLORREF clr);
COLORREF GetBkColor(HDC hdc);
COLORREF SetTextColor(HDC hdc, COLORREF clr);
COLORREF GetTextColor(HDC hdc);

BOOL TextOut(HDC hdc, int x, int y, LPCSTR lpString, int cbString);
// With ETO_OPAQUE the rectangle is filled with the background colour; with
// ETO_CLIPPED the text is cut at it.  lpDx (character widths) is ignored:
// every character is one cell.
BOOL ExtTextOut(HDC hdc, int x, int y, UINT fuOptions, LPCRECT lprc, LPCSTR lpString, UINT cbString, const int *lpDx);
// MAKELONG(width, height) in pixels.
DWORD GetTextExtent(HDC hdc, LPCSTR lpString, int cbString);
int DrawText(HDC hdc, LPCSTR lpString, int nCount, LPRECT lprc, UINT uFormat);

int GetDeviceCaps(HDC hdc, int nIndex);
