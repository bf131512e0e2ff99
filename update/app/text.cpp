// text.cpp - numbers read from texts.
#include "app/shell.h"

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
