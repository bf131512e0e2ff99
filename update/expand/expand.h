// expand.h - compressed members of a transfer set.
//
// A compressed member opens with MemberSignature; the rest of it is the
// compression kit's stream, which explode turns back into the file.  A split
// compressed member goes on, piece after piece, on the disks that its split
// records name; only its first piece carries the signature.  ExpandMember
// follows it across the disks in the middle of the expansion, asking for each.
#pragma once

#include <win16.h>

// The 10 bytes that open every compressed member.
#define MEMBER_SIGNATURE_SIZE 10
extern const BYTE MemberSignature[MEMBER_SIGNATURE_SIZE];
// 1 when the member begins with MemberSignature, 0 when it does not;
// MEMBER_NOT_OPENED or MEMBER_NOT_READ (errno telling why) when that could
// not be found out, and the member is neither to be copied nor expanded.
#define MEMBER_NOT_OPENED (-1)
#define MEMBER_NOT_READ (-2)
int IsCompressedMember(LPCSTR lpszPath);
// The same test of a member already open, read from its start: 1, 0 or
// MEMBER_NOT_READ.  The file is left just after the bytes read.
int IsCompressedMemberFile(int hFile);

// Sizes of the read buffer, the output buffer and explode's work area.
#define EXPAND_BUF_SIZE 0xF000
#define EXPAND_WORK_SIZE 12574

// Expands the member at lpszSource into lpszDest and gives the result the
// member's date, time and bAttrib.  For a whole member nSplitIndex and
// fSplit are 0; for a split one nSplitIndex is the 0-based index of its
// record in SplitTable (loaded from the disk in the source drive) and fSplit
// is 1.  Returns -1 when the expansion could not start (the member or the
// destination could not be opened, or memory was short), else the number of
// the transfer disk now in the source drive (0 when it holds no control
// file).  On return control 342 of hwndProgress shows the bytes written.
//
// A result other than -1 does not mean that the member was updated: a stop
// on the way (a read or write error, a full destination, Cancel at a disk
// prompt, a next disk that does not continue the member, a newer piece, a
// damaged stream) abandons the new file, leaving the destination as it was,
// and still returns the disk number, which the pass needs.  Ask ExpandMemberUpdated before counting, listing or
// recording the member.
int ExpandMember(LPCSTR lpszSource, LPCSTR lpszDest, BYTE bAttrib, int nSplitIndex, BOOL fSplit);
// The same for a member that its caller has opened already and found
// compressed: hSource, which the expansion takes over and closes (-1, a
// member that did not open, is told to the user as ExpandMember does).
int ExpandOpenMember(int hSource, LPCSTR lpszSource, LPCSTR lpszDest, BYTE bAttrib, int nSplitIndex, BOOL fSplit);

// TRUE when the last ExpandMember wrote the whole member and gave the
// destination the member's stamp and attributes; FALSE when it returned -1
// or stopped, and before any expansion.  Valid until the next ExpandMember.
BOOL ExpandMemberUpdated(void);

// explode's callbacks.  The read callback delivers at most *pcbSize bytes of
// the member into lpBuf and returns the count, 0 when no input is left; the
// write callback takes *pcbSize expanded bytes.
unsigned int ExpandReadProc(char *lpBuf, unsigned int *pcbSize, void *pParam);
void ExpandWriteProc(char *lpBuf, unsigned int *pcbSize, void *pParam);

// Hands out up to cbWanted bytes of the read buffer, refilling it from the
// current piece when it is empty; -1 when the piece cannot be read, 0 at
// the end of the piece.
int ReadMemberBytes(LPSTR lpBuf, WORD cbWanted);
// Takes as many of the n expanded bytes as the output buffer has room for,
// and writes the buffer out when they fill it; the count taken, or 0 once
// the expansion has stopped.
WORD BufferExpandedBytes(LPCSTR lpBuf, WORD n);
// Writes the bytes held in the output buffer to the destination and empties
// it; 0 (and the expansion stopped) when the write fails or the destination
// disk is full, which also sets fOutOfSpace and fAbort.
int FlushExpandedBytes(void);

// After the current piece has ended (and been closed): asks for the disk of
// the next piece and opens it.  1 when reading goes on from that piece, 0
// when the member has no more input (complete, or stopped).
int ContinueOnNextDisk(LPCSTR lpszSource, LPCSTR lpszDest);

// Opens the destination for writing, empty, making its missing directories;
// the handle, or -1 after telling the user why (an existing destination on a
// full disk is left as it was, and the run is ended as out of space).  The
// attribute byte is given to the file only once it is complete.
int OpenExpandDest(HWND hwndOwner, LPCSTR lpszDest, LPCSTR lpszSource, BYTE bAttrib);
