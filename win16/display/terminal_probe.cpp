// Whether a terminal can show the screen, asked of its description before
// curses starts (term.h's names stay in this file).
#include <curses.h>
#include <term.h>

#include "display/terminal.h"
#include "host/host.h"

namespace win16::display {

bool CanOpenTerminal(FILE *in, FILE *out) {
  if (!host::IsTerminal(fileno(in)) || !host::IsTerminal(fileno(out))) {
    return false;
  }
  // A terminal whose cursor cannot be sent to a cell (TERM=dumb, or none
  // known) cannot show the screen.
  int nError = 0;
  if (setupterm(nullptr, fileno(out), &nError) != OK) {
    return false;
  }
  const char *pszMove = tigetstr("cup");
  bool fAddressable = pszMove != nullptr && pszMove != reinterpret_cast<const char *>(-1);
  del_curterm(cur_term);
  return fAddressable;
}

}  // namespace win16::display
