// text.cpp - message strings from the string table, and numbers read from
// texts.
#include "common/common.h"

namespace {

char szStringSlots[5][512];

}  // namespace

LPSTR LoadMsgString(UINT wId, int nSlot) {
  LPSTR lpszSlot = szStringSlots[nSlot];
  if (LoadString(hInstUpdate, wId, lpszSlot, 255) == 0) {
    wnsprintf(lpszSlot, sizeof szStringSlots[nSlot], "%s%u.%d", "Unable to load string", wId, nSlot);
  }
  return lpszSlot;
}

LONG ParseLong(LPCSTR lpsz) {
  BOOL fNegative = *lpsz == '-';
  if (*lpsz == '-' || *lpsz == '+') ++lpsz;
  long long llValue = 0;
  for (; *lpsz >= '0' && *lpsz <= '9'; ++lpsz) {
    llValue = llValue * 10 + (*lpsz - '0');
    if (llValue > 0x80000000LL) llValue = 0x80000000LL;
  }
  if (fNegative) llValue = -llValue;
  if (llValue > 0x7FFFFFFFLL) llValue = 0x7FFFFFFFLL;
  return (LONG)llValue;
}

DWORD ParseCount(LPCSTR lpsz) {
  unsigned long long ullValue = 0;
  for (; *lpsz >= '0' && *lpsz <= '9'; ++lpsz) {
    ullValue = ullValue * 10 + (unsigned)(*lpsz - '0');
    if (ullValue > 0xFFFFFFFFULL) ullValue = 0xFFFFFFFFULL;
  }
  return (DWORD)ullValue;
}
