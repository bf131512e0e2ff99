// signature.cpp - the mark of a compressed member, and the test for it.
#include "expand/expand.h"

// Tells compressed members from plain ones by their opening bytes; the path version opens the
// file, leaves the comparison to the handle version and closes it again.
const BYTE MemberSignature[MEMBER_SIGNATURE_SIZE] = {'S', 'Z', 'M', 'V', 'L', 0x06, 0x57, 0x13, 0x40, 0x36};

int IsCompressedMemberFile(int hFile) {
  BYTE abHead[MEMBER_SIGNATURE_SIZE];
  int cbRead = _read(hFile, abHead, sizeof abHead);
  if (cbRead == -1) return MEMBER_NOT_READ;
  if (cbRead != MEMBER_SIGNATURE_SIZE) return 0;
  for (int i = 0; i < MEMBER_SIGNATURE_SIZE; ++i) {
    if (abHead[i] != MemberSignature[i]) return 0;
  }
  return 1;
}

int IsCompressedMember(LPCSTR lpszPath) {
  int hFile = _open(lpszPath, _O_RDONLY | _O_BINARY);
  if (hFile == -1) return MEMBER_NOT_OPENED;
  int nKind = IsCompressedMemberFile(hFile);
  // _close may change errno, and MEMBER_NOT_READ promises the read's own error.
  int nError = errno;
  _close(hFile);
  errno = nError;
  return nKind;
}
