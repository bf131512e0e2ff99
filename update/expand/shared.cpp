// shared.cpp - what the parts of the expander share: closing the files of
// the expansion (closing the new file abandons it).
#include "expand/state.h"

void CloseExpandSource(void) {
  if (hExpandSource == -1) return;
  _close(hExpandSource);
  hExpandSource = -1;
}

void CloseExpandDest(void) {
  if (hExpandDest == -1) return;
  _close(hExpandDest);
  hExpandDest = -1;
}
