// The process's environment, locale, exit hooks and stderr, through the
// table of system calls.
#include "host/environment.h"

#include <cstdarg>
#include <string>

#include "host/system_call_table.h"

namespace win16::host {

const char *GetEnv(const char *pszName) { return sys::getenv(pszName); }

bool UseUserCharacterSet() { return sys::setlocale(LC_CTYPE, "") != nullptr; }

bool AtExit(void (*pfn)()) { return sys::atexit(pfn) == 0; }

void Diagnostic(const char *pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  va_list again;
  va_copy(again, args);
  int cch = std::vsnprintf(nullptr, 0, pszFormat, args);
  va_end(args);
  std::string text(cch > 0 ? static_cast<size_t>(cch) : 0, '\0');
  if (cch > 0) std::vsnprintf(text.data(), text.size() + 1, pszFormat, again);
  va_end(again);
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = sys::write_stderr(text.data() + done, text.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n == 0 || errno != EINTR) {
      return;  // nobody to tell
    }
  }
}

}  // namespace win16::host
