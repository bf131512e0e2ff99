// globals.cpp - the state that the whole installer shares.
#include "install/install.h"

HINSTANCE hInstWS;
HWND hwndWS;
char szSetupPath[PATH_SIZE];
char szDiskPath[PATH_SIZE + 1];
const char szCaption[] = "Fendral";
BOOL fMono;
char bufTmp[BUFTMP_SIZE];
LPSTR pErrMsg;
