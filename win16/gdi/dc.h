// Device contexts inside the layer.
#pragma once

#include <string>

#include "gdi/canvas.h"
#include "win16/gdi.h"

namespace win16::gdi {

// The palette colour of a brush handle (stock, solid or system colour plus
// one); false for the null brush or a handle that names no brush.
bool BrushColor(HBRUSH hbr, COLORREF *pColor);
// Draws a line of text with '&' marking the next character as a mnemonic
// (underlined; "&&" is a plain '&').  Returns the text's width in cells.
int DrawMnemonicText(HDC hdc, int x, int y, LPCSTR lpString, bool fPrefix);
// Draws characters as TextOut does, every cell with the attributes attr
// (kAttrUnderline for a field's line).
bool DrawAttributedText(HDC hdc, int x, int y, const std::string &text, BYTE attr);

// The desktop: what GetDC(NULL) paints, under every window.
const Canvas &DesktopCanvas();

}  // namespace win16::gdi
