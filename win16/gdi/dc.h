// Device contexts inside the layer.  GDI draws on a canvas it is given:
// the window system opens a context on a surface (a window's canvas or the
// desktop's) and GDI knows nothing of windows.
#pragma once

#include <string>
#include <vector>

#include "gdi/canvas.h"
#include "win16/gdi.h"

namespace win16::gdi {

// What a context draws on and for which device.
struct Surface {
  Canvas *pCanvas = nullptr;
  int col0 = 0, row0 = 0;  // the screen cell of the canvas's first cell
  POINT origin{0, 0};      // screen pixels of the client area's top-left corner
  RECT rcClip{};           // screen pixels
  // The device's figures, for GetDeviceCaps.
  int cxScreen = 0, cyScreen = 0, nColors = 0;
  // The colour of a system colour (COLOR_x), for the brushes COLOR_x + 1.
  DWORD (*pfnSysColor)(int nIndex) = nullptr;
  // Called after every change of the canvas.
  void (*pfnChanged)() = nullptr;
};

// A new context on a surface; 0 when every handle is taken.
HDC OpenContext(const Surface &surface);
// False for a handle that names no context.
bool CloseContext(HDC hdc);
// A canvas that goes away: contexts open on it draw nothing from now on.
void ForgetCanvas(const Canvas *pCanvas);

// Draws a line of text with '&' marking the next character as a mnemonic
// (underlined; "&&" is a plain '&').  Returns the text's width in cells.
int DrawMnemonicText(HDC hdc, int x, int y, LPCSTR lpString, bool fPrefix);
// Draws characters as TextOut does, every cell with the attributes attr
// (kAttrField for a field's cells).
bool DrawAttributedText(HDC hdc, int x, int y, const std::string &text, BYTE attr);

// A text broken into lines as DrawText shows it in a rectangle nCols cells
// wide: at CR, LF and CR LF; with DT_WORDBREAK also at blanks and after
// back-slashes, so that a word is cut only when it alone is wider than the
// rectangle (fWordCut then).  Tabs go to the next 8th column with
// DT_EXPANDTABS; unless DT_NOPREFIX, '&' takes no cell.
struct WrappedText {
  std::vector<std::string> lines;
  bool fWordCut = false;
  int Widest(bool fPrefix) const;
};
WrappedText WrapText(const std::string &text, int nCols, UINT uFormat);
// The cells a line of text takes ('&' marks take none with fPrefix).
int TextCells(const std::string &line, bool fPrefix);

}  // namespace win16::gdi
