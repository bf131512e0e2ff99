// globals.cpp - the state that the whole program shares.
#include "common/common.h"

BOOL fAbort;
BOOL fOutOfSpace;
BOOL fDeclinedDelete;
BOOL fPassAgain;
BOOL fSplitPending;
char szSplitSource[PATH_SIZE];
char szSplitDest[PATH_SIZE];
BYTE bSplitAttrib;
WORD nDisk;
HWND hwndProgress;
int nDlgResult;
char szMsg[320];
char szMsg2[600];
HGLOBAL hCopyBuf;
LPSTR lpCopyBuf;
WORD cbCopyBuf = 0xF000;
DWORD lFilesUpdated;
DWORD lBytesUpdated;
WORD nListLines;
char szRunDbPath[PATH_SIZE];
char szConflictSource[PATH_SIZE];
char szConflictDest[PATH_SIZE];
HGLOBAL hRenamedFirst;
HGLOBAL hRenamedLast;
HINSTANCE hInstUpdate;
char szAppDir[PATH_SIZE];
char szLedgerPath[PATH_SIZE + 16];
