// The window system's own classes.
#pragma once

namespace win16::user {

// The built-in classes: button, static, edit, combobox, listbox, and the
// dialog and message-box classes.  Later calls do nothing.
void RegisterSystemClasses();

}  // namespace win16::user
