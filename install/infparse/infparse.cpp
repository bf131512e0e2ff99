// infparse.cpp - the INF loader and its lookups.
#include "infparse/infparse.h"

#include <cstring>

#include "install/install.h"

// The file that lookups use when given a null PINF; the first one opened takes the place.
PINF pinfDefault;
LPCSTR pszINFFILE = "dravix.inf";
LPCSTR pszPATH = "PATH";

namespace {

constexpr char kEof = 0x1A;
constexpr WORD kReadSize = 1024;

// The loader's state, for one load at a time.
WORD wReadPos;
WORD wFileLength;
int hInfFile;
LPBYTE lpReadBuf;
PINF pinfBuilding;
DWORD dwWritePos;
DWORD dwImageRoom;  // bytes the text may fill, the closing three kept free

BOOL IsBlank(char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; }

// Loads a new block whenever the position is a multiple of 1024, so position 1024 reads the second
// block and returns its byte 0. Bytes come back as 0 to 255, which leaves -1 free as CompactFile's
// mark for no character.
int infGetChar() {
  if (wReadPos % kReadSize == 0) {
    std::memset(lpReadBuf, 0, kReadSize);
    _lseek(hInfFile, wReadPos, SEEK_SET);
    _read(hInfFile, lpReadBuf, kReadSize);
  }
  return lpReadBuf[wReadPos++ % kReadSize];
}

void infPutChar(int ch) {
  if (dwWritePos < dwImageRoom) pinfBuilding->lpImage[dwWritePos++] = (char)ch;
}

BOOL AtEnd() { return wReadPos >= wFileLength; }

// Every byte of the file is read; a 0x1A that is its very last byte is the
// end-of-file mark editors write and is not kept.
void CompactFile() {
  // A negative ch asks for the next character. A case that has already read one too far keeps it
  // in ch and continues, so that it is handled on the next turn.
  BOOL fQuoted = FALSE;
  int ch = -1;
  for (;;) {
    if (ch < 0) {
      if (AtEnd()) return;
      ch = infGetChar();
    }
    if (ch == kEof && AtEnd()) return;
    switch (ch) {
      case ';':
        // The line end that stops the comment stays in ch, so it still ends the line the comment
        // stood on.
        do {
          if (AtEnd()) return;
          ch = infGetChar();
        } while (ch != '\n' && ch != '\r' && ch != '\0' && ch != kEof);
        continue;
      case ' ':
      case '\t':
        // Blanks outside quotes are dropped: a = b c becomes a=bc, while "b c" keeps its space.
        if (fQuoted) infPutChar(ch);
        break;
      case '\r':
        break;
      case '"':
        fQuoted = !fQuoted;
        infPutChar(ch);
        break;
      case '\n': {
        // Passes over empty lines and leading blanks to the first character of the next real line,
        // so a run of line ends gives one terminator.
        int next = -1;
        while (!AtEnd()) {
          next = infGetChar();
          if (next != ' ' && next != '\t' && next != '\n' && next != '\r') break;
          next = -1;
        }
        // Before a comment line the terminator is left to the comment's own line end; writing both
        // would make an empty line, which means the end of a section. Before a header that second
        // null is wanted: a, line end, [b] is stored as a, null, null, [b].
        if (next != ';') infPutChar('\0');
        if (next == '[') infPutChar('\0');
        // A quote left open does not reach into the next line.
        fQuoted = FALSE;
        ch = next;
        continue;
      }
      default:
        infPutChar(ch);
        break;
    }
    ch = -1;
  }
}

// Folded comparison of n characters: bit 0x20 set in both.  The line's end
// never matches, so a comparison never runs past it.
BOOL fnCompareFold(LPCSTR lpszLine, LPCSTR lpszName, int n) {
  for (int i = 0; i < n; ++i) {
    if (lpszLine[i] == '\0' || (lpszLine[i] | 0x20) != (lpszName[i] | 0x20)) return FALSE;
  }
  return TRUE;
}

// Unlike INFNEXTLINE this crosses the double null between sections. Only the closing 0x1A stops
// the second loop, so callers test for that byte before they call.
LPCSTR SkipLine(LPCSTR lpsz) {
  while (*lpsz != '\0') ++lpsz;
  while (*lpsz == '\0') ++lpsz;
  return lpsz;
}

DWORD FindSection(PINF pinf, LPCSTR lpszSection) {
  int cch = lstrlen(lpszSection);
  // Zero can mean not found because a section's first line always comes after its header, never at
  // offset 0.
  if (cch == 0) return 0;
  LPCSTR lpszLine = pinf->lpImage;
  while (*lpszLine == '\0') ++lpszLine;
  while (*lpszLine != kEof) {
    // The bracket must follow the name directly, so "disk" does not match [disks].
    if (lpszLine[0] == '[' && fnCompareFold(lpszLine + 1, lpszSection, cch) && lpszLine[cch + 1] == ']') {
      LPCSTR lpszFirst = SkipLine(lpszLine);
      // A header with no lines counts as a missing section.
      if (*lpszFirst == '[' || *lpszFirst == kEof) return 0;
      return (DWORD)(lpszFirst - pinf->lpImage);
    }
    lpszLine = SkipLine(lpszLine);
  }
  return 0;
}

// Does the value hold an unquoted ',' or '='?
BOOL multifields(LPCSTR lpsz) {
  BOOL fQuoted = FALSE;
  for (; *lpsz != '\0'; ++lpsz) {
    if (*lpsz == '"')
      fQuoted = !fQuoted;
    else if (!fQuoted && (*lpsz == ',' || *lpsz == '='))
      return TRUE;
  }
  return FALSE;
}

// Copies at most cbOut - 1 characters of [lpszFrom, lpszTo) and terminates.
void CopyCut(LPSTR lpszOut, int cbOut, LPCSTR lpszFrom, LPCSTR lpszTo) {
  int cch = 0;
  while (lpszFrom < lpszTo && cch < cbOut - 1) lpszOut[cch++] = *lpszFrom++;
  lpszOut[cch] = '\0';
}

void TrimEnd(LPSTR lpszOut) {
  int cch = lstrlen(lpszOut);
  while (cch > 0 && (IsBlank(lpszOut[cch - 1]) || lpszOut[cch - 1] == '"')) --cch;
  lpszOut[cch] = '\0';
}

// Takes the first line in the section whose key matches. A value with several fields is copied
// raw, quotes included, so that INFPARSEFIELD can split it later; a single value loses its outer
// blanks and quotes. So t="My App" gives My App, but 1=.,"Disk 1" gives .,"Disk 1".
int fnGetDataString(LPCSTR lpszLine, LPCSTR lpszKey, LPSTR lpszOut, int cbOut) {
  int cchKey = lstrlen(lpszKey);
  for (; lpszLine != nullptr; lpszLine = INFNEXTLINE(lpszLine)) {
    if (!fnCompareFold(lpszLine, lpszKey, cchKey)) continue;
    LPCSTR lpsz = lpszLine + cchKey;
    while (IsBlank(*lpsz)) ++lpsz;
    // Rejects a longer key that merely starts with the one asked for.
    if (*lpsz != '=') continue;
    LPCSTR lpszValue = lpsz + 1;
    LPCSTR lpszEnd = lpszValue + lstrlen(lpszValue);
    if (multifields(lpszValue)) {
      CopyCut(lpszOut, cbOut, lpszValue, lpszEnd);
      return 1;
    }
    while (IsBlank(*lpszValue) || *lpszValue == '"') ++lpszValue;
    CopyCut(lpszOut, cbOut, lpszValue, lpszEnd);
    TrimEnd(lpszOut);
    return 1;
  }
  lpszOut[0] = '\0';
  return 0;
}

int OpenReadOnly(LPCSTR lpszPath) { return _open(lpszPath, _O_RDONLY | _O_BINARY); }

// Tries the name as given, then the "system" directory under szSetupPath, then szSetupPath itself.
int OpenInfFile(LPCSTR lpszName) {
  int hFile = OpenReadOnly(lpszName);
  if (hFile != -1 || szSetupPath[0] == '\0') return hFile;
  char szPath[PATH_SIZE];
  lstrcpyn(szPath, szSetupPath, sizeof szPath);
  CATPATH(szPath, sizeof szPath, "system");
  CATPATH(szPath, sizeof szPath, lpszName);
  hFile = OpenReadOnly(szPath);
  if (hFile != -1) return hFile;
  // Starts again from szSetupPath, as the first attempt has already extended szPath.
  lstrcpyn(szPath, szSetupPath, sizeof szPath);
  CATPATH(szPath, sizeof szPath, lpszName);
  return OpenReadOnly(szPath);
}

}  // namespace

// The handle stays open and belongs to the caller.
PINF infLoadFile(int hFile) {
  if (hFile == -1) return nullptr;
  LONG lLength = _filelength(hFile);
  if (lLength < 0 || lLength > INF_MAX_FILE) return nullptr;
  _lseek(hFile, 0, SEEK_SET);
  // Each byte gives at most one, but a line end before a header gives two
  // for "\n[", so half as much again covers every file.
  DWORD cbRoom = (DWORD)lLength + (DWORD)lLength / 2 + 1;
  HGLOBAL hRead = GlobalAlloc(GHND, kReadSize);
  // Header and text share one block, so INFCLOSE frees both at once. It stays locked while the
  // file is open, because lpImage and the pointers handed out by lookups point into it.
  HGLOBAL hMem = GlobalAlloc(GHND, sizeof(INF) + cbRoom + 3);
  if (hRead == 0 || hMem == 0) {
    if (hRead) GlobalFree(hRead);
    if (hMem) GlobalFree(hMem);
    return nullptr;
  }
  lpReadBuf = (LPBYTE)GlobalLock(hRead);
  pinfBuilding = (PINF)GlobalLock(hMem);
  pinfBuilding->hMem = hMem;
  pinfBuilding->lpImage = (LPSTR)(pinfBuilding + 1);
  hInfFile = hFile;
  wFileLength = (WORD)lLength;
  wReadPos = 0;
  dwWritePos = 0;
  dwImageRoom = cbRoom;
  CompactFile();
  // The two nulls end the last line and its section, and the 0x1A ends the searches. They are
  // written directly because infPutChar stops short of the room kept for them.
  pinfBuilding->lpImage[dwWritePos++] = '\0';
  pinfBuilding->lpImage[dwWritePos++] = '\0';
  pinfBuilding->lpImage[dwWritePos++] = kEof;
  pinfBuilding->cbImage = dwWritePos;
  GlobalUnlock(hRead);
  GlobalFree(hRead);
  lpReadBuf = nullptr;
  PINF pinf = pinfBuilding;
  pinfBuilding = nullptr;
  return pinf;
}

PINF INFOPEN(LPCSTR lpszName) {
  if (lpszName == nullptr) lpszName = pszINFFILE;
  int hFile = OpenInfFile(lpszName);
  if (hFile == -1) {
    char szFound[_MAX_PATH];
    // Leaves szFound empty when no directory in the list has the file.
    _searchenv(lpszName, pszPATH, szFound);
    if (szFound[0] == '\0') return nullptr;
    hFile = OpenReadOnly(szFound);
    if (hFile == -1) return nullptr;
  }
  PINF pinf = infLoadFile(hFile);
  _close(hFile);
  if (pinf != nullptr && pinfDefault == nullptr) pinfDefault = pinf;
  return pinf;
}

void INFCLOSE(PINF pinf) {
  if (pinf == nullptr) return;
  // Later lookups with a null PINF then find nothing instead of reading freed memory.
  if (pinf == pinfDefault) pinfDefault = nullptr;
  // Copied out first, because pinf itself lies in the block being released.
  HGLOBAL hMem = pinf->hMem;
  GlobalUnlock(hMem);
  GlobalFree(hMem);
}

// Returns the previous default so that the caller can put it back; null is accepted and leaves no
// default.
PINF INFSETDEFAULT(PINF pinf) {
  PINF pinfOld = pinfDefault;
  pinfDefault = pinf;
  return pinfOld;
}

// The result points into the loaded image, so it is valid only until INFCLOSE.
LPSTR INFFINDSECTION(PINF pinf, LPCSTR lpszSection) {
  if (pinf == nullptr) pinf = pinfDefault;
  if (pinf == nullptr || lpszSection == nullptr) return nullptr;
  DWORD dwOffset = FindSection(pinf, lpszSection);
  return dwOffset == 0 ? nullptr : pinf->lpImage + dwOffset;
}

LPSTR INFNEXTLINE(LPCSTR lpszLine) {
  if (lpszLine == nullptr) return nullptr;
  lpszLine += lstrlen(lpszLine) + 1;
  // An empty line marks the end of the section, so the walk never enters the next one.
  return *lpszLine == '\0' ? nullptr : const_cast<LPSTR>(lpszLine);
}

int INFLINECOUNT(LPCSTR lpszLine) {
  int n = 0;
  for (; lpszLine != nullptr; lpszLine = INFNEXTLINE(lpszLine)) ++n;
  return n;
}

// Field 0 is the key before '=', and fields from 1 are the parts after it. For 1=.,"Disk 1" field
// 0 is 1, field 1 is a dot, field 2 is Disk 1, and field 3 returns 0. An empty field still returns
// 1.
int INFPARSEFIELD(LPCSTR lpszLine, int n, LPSTR lpszOut, int cbOut) {
  if (lpszLine == nullptr || lpszOut == nullptr || cbOut <= 0 || n < 0) return 0;
  lpszOut[0] = '\0';
  BOOL fQuoted = FALSE;
  LPCSTR lpszStop = lpszLine;
  for (; *lpszStop != '\0' && *lpszStop != '=' && *lpszStop != ','; ++lpszStop) {
    if (*lpszStop == '"') fQuoted = !fQuoted;
  }
  LPCSTR lpsz = lpszLine;
  if (n == 0) {
    if (*lpszStop != '=') return 0;
  } else {
    // An '=' inside quotes is text and not the end of a key, so "a=b",c has a=b as field 1.
    if (*lpszStop == '=' && !fQuoted) lpsz = lpszStop + 1;
    fQuoted = FALSE;
    // Each unquoted separator passed uses up one skip, and the loop's increment then moves beyond
    // it.
    for (int nSkip = n - 1; nSkip > 0; ++lpsz) {
      if (*lpsz == '\0') return 0;
      if (*lpsz == '"')
        fQuoted = !fQuoted;
      else if (!fQuoted && (*lpsz == ',' || *lpsz == '='))
        --nSkip;
    }
  }
  while (IsBlank(*lpsz)) ++lpsz;
  fQuoted = FALSE;
  int cch = 0;
  for (; *lpsz != '\0'; ++lpsz) {
    if (*lpsz == '"') {
      fQuoted = !fQuoted;
      continue;
    }
    if (!fQuoted && (*lpsz == ',' || *lpsz == '=')) break;
    // Text that does not fit is dropped without changing the result.
    if (cch < cbOut - 1) lpszOut[cch++] = *lpsz;
  }
  lpszOut[cch] = '\0';
  TrimEnd(lpszOut);
  return 1;
}

int INFGETPROFILESTRING(PINF pinf, LPCSTR lpszSection, LPCSTR lpszKey, LPSTR lpszOut, int cbOut) {
  if (lpszOut == nullptr || cbOut <= 0) return 0;
  LPCSTR lpszLine = INFFINDSECTION(pinf, lpszSection);
  if (lpszLine == nullptr || lpszKey == nullptr) {
    // Emptied on failure too, so a caller such as wsDiskDlg can use the buffer without testing the
    // result.
    lpszOut[0] = '\0';
    return 0;
  }
  return fnGetDataString(lpszLine, lpszKey, lpszOut, cbOut);
}

// Splits at the last dot, so "a.b.c" looks up key c in section a.b. The dot is overwritten for the
// time of the lookup, so the string must be writable.
int INFLOOKUP(LPSTR lpszDotted, LPSTR lpszOut, int cbOut) {
  if (lpszOut == nullptr || cbOut <= 0) return 0;
  LPSTR lpszDot = nullptr;
  for (LPSTR lpsz = lpszDotted; lpsz != nullptr && *lpsz != '\0'; ++lpsz) {
    if (*lpsz == '.') lpszDot = lpsz;
  }
  if (lpszDot == nullptr || lpszDot == lpszDotted) {
    lpszOut[0] = '\0';
    return 0;
  }
  *lpszDot = '\0';
  int nFound = INFGETPROFILESTRING(nullptr, lpszDotted, lpszDot + 1, lpszOut, cbOut);
  // With one buffer for both, the value now stands where the name was, and putting the dot back
  // would damage it. Sharing works because section and key are read before the output is written.
  if (lpszOut != lpszDotted) *lpszDot = '.';
  return nFound;
}
