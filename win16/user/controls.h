// The built-in controls: shared pieces and their window procedures.
#pragma once

#include <string>
#include <vector>

#include "user/window.h"
#include "win16/gdi.h"

namespace win16::user {

struct ControlState {
  virtual ~ControlState() = default;
};

// Sends WM_COMMAND with the control's id and a notification code to its
// parent.
void NotifyParent(HWND hwndControl, WORD wCode);
// Begins painting a control: colours of the dialog's scheme, the update
// region erased where the control asked for it.
HDC BeginControlPaint(HWND hwnd, PAINTSTRUCT *pPaint, bool fDisabled);
// A control's client rectangle.
RECT ClientRect(HWND hwnd);

// Text being edited: an edit control's, or a combo box's edit field.
class EditBuffer {
 public:
  const std::string &Text() const { return text_; }
  void SetText(const std::string &text);
  // Characters at most; 0 lifts the limit to the system's maximum.
  void SetLimit(size_t cchLimit);
  void SetSelection(int nStart, int nEnd);
  DWORD Selection() const { return DWORD(MAKELONG(WORD(start_), WORD(end_))); }
  size_t Caret() const { return end_; }
  // Typing.  cchFit bounds the text when the field does not scroll.  True
  // when the text changed.
  bool Type(char ch, bool fUpper, size_t cchFit);
  bool Key(WORD vk);

 private:
  void DeleteSelection();
  std::string text_;
  size_t limit_ = 30000;
  size_t start_ = 0;
  size_t end_ = 0;
};

// The items of a list box or of a combo box's list.
class ItemList {
 public:
  explicit ItemList(bool fSorted) : fSorted_(fSorted) {}
  // The index given to the new item, or -1 (LB_ERR) for a bad index.
  int Add(const std::string &text);
  int Insert(int nIndex, const std::string &text);
  // The count left, or -1.
  int Delete(int nIndex);
  void Clear();
  int Count() const { return int(items_.size()); }
  bool Valid(int nIndex) const { return nIndex >= 0 && nIndex < Count(); }
  const std::string &At(int nIndex) const { return items_[size_t(nIndex)]; }
  // Copies an item's text with its terminator (the caller's buffer holds
  // it, as LB_GETTEXTLEN and CB_GETLBTEXTLEN tell); its length, or -1
  // (LB_ERR, CB_ERR).
  LRESULT CopyText(int nIndex, LPSTR lpBuffer) const;
  // The first item after nStart (-1: from the top, wrapping round) that
  // begins with the prefix, without regard to case; -1 for none.
  int FindPrefix(int nStart, const std::string &prefix) const;
  int Selected() const { return nSelected_; }
  void Select(int nIndex) { nSelected_ = Valid(nIndex) ? nIndex : -1; }
  int Top() const { return nTop_; }
  void SetTop(int nTop) { nTop_ = Valid(nTop) ? nTop : 0; }

 private:
  bool fSorted_;
  std::vector<std::string> items_;
  int nSelected_ = -1;
  int nTop_ = 0;
};

// Draws a one-line field of nCols cells at the client row y: the text
// (shown, as long as the buffer's) from its character nFirst on, then
// blanks, every cell marked as a field's (kAttrField) so that the user sees
// where to type.  With
// the focus the selection shows in the highlight colours, or the caret's
// cell when nothing is selected.  Returns the caret's column.
int DrawField(HDC hdc, int y, int nCols, const std::string &shown, size_t nFirst, const EditBuffer &buffer,
              bool fFocus);
// Where the terminal's cursor stands while the control has the focus (its
// client cells).
void SetCursorMark(Window *pWindow, int col, int row);
// The first character a field of nCols cells shows, so that the caret is
// in it.
size_t FirstShown(const EditBuffer &buffer, int nCols);

LRESULT ButtonProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
LRESULT StaticProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
LRESULT EditProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
LRESULT ComboBoxProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
LRESULT ListBoxProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
// Has a list box show items kept by another control, which outlive the list
// box (a combo box's, in its dropped list).
void ShowItems(HWND hwndList, ItemList *pItems);
// The dropped list of a combo box: a list box of its own over the dialog,
// a popup, so that it covers what lies under it without changing the
// dialog's order of controls.  It shows the combo box's items; a click on
// one picks it for the combo box, which keeps the focus.
LRESULT ComboListProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
constexpr LPCSTR kComboListClass = "ComboLBox";
// A click anywhere but on a dropped list or its box closes the list.
void CloseDroppedLists(HWND hwndClicked);

// Clicks a push button as a user does: BN_CLICKED to its parent.
void ClickButton(HWND hwnd);
bool IsPushButton(const Window *pWindow);
bool IsDefaultButton(const Window *pWindow);
// The character marked with '&' in a text, upper case; 0 for none.
char MnemonicOf(const std::string &text);

}  // namespace win16::user
