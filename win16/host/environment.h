// host/environment.h - what the process was given and gives back: its
// environment, its locale, what runs at its exit, and the layer's own word
// on stderr.  Each goes through the table of system calls ("getenv",
// "setlocale", "atexit", "write_stderr").
#pragma once

namespace win16::host {

// The value of the environment variable, or nullptr when it is not set.
const char *GetEnv(const char *pszName);
// The character set of the user's locale (LC_CTYPE as the environment sets
// it) for the process's text; false when the host has none such.
bool UseUserCharacterSet();
// pfn runs when the process exits normally (exit, or a return from main),
// the hook given last first; false when it cannot be set.
bool AtExit(void (*pfn)());
// The layer's own message to the user on stderr, where no window can show
// it: the text as printf formats it, written whole.
void Diagnostic(const char *pszFormat, ...) __attribute__((format(printf, 1, 2)));

}  // namespace win16::host
