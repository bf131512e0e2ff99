// globals.cpp - the state that only the shell keeps.
#include "app/shell.h"

HWND hwndUpdate;
char szIniPath[PATH_SIZE + 16];
char szFromSpec[PATH_SIZE];
char szToRoot[PATH_SIZE];
DWORD nSummaryFiles;
DWORD lSummaryBytes;
