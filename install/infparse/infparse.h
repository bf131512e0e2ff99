// infparse.h - the INF file: found and loaded once, kept as a compacted
// image, and answered by section, line, field and key.
//
// The image holds every kept line as its text and a NUL; a section header
// is preceded by one more NUL, so a section's last line is followed by two;
// the image ends with NUL, NUL, 0x1A.  Comments (';' to the end of the line,
// between quotes too), carriage returns, blank lines and unquoted blanks are
// gone.  Line pointers point into the image and stay valid while it lives.
//
// Every output buffer comes with its size: a longer field or value is cut
// to the buffer, never written past it.  A null image means the default
// image, the first one loaded.
#pragma once

#include <win16.h>

typedef struct tagINF {
  HGLOBAL hMem;   // the block that holds this header and the image
  DWORD cbImage;  // bytes of the image in use, the closing NUL, NUL, 0x1A included
  LPSTR lpImage;
} INF, *PINF;

// The longest file the loader takes: its length is a 16-bit number.
#define INF_MAX_FILE 65535L

extern PINF pinfDefault;
extern LPCSTR pszINFFILE;  // opened when INFOPEN is given no name
extern LPCSTR pszPATH;     // the environment variable searched

// Opens the file as named, else under the setup path's "system" directory,
// else under the setup path (these two only once a setup path is chosen),
// else in the current directory and along PATH.  Null when it is not found,
// is longer than INF_MAX_FILE, or memory ran out.
PINF INFOPEN(LPCSTR lpszName);
void INFCLOSE(PINF pinf);
// Makes pinf the default image; returns the previous default.
PINF INFSETDEFAULT(PINF pinf);
// The first line of the section, null when it is missing or has no lines.
LPSTR INFFINDSECTION(PINF pinf, LPCSTR lpszSection);
// The next line of the same section; null after its last (and for null).
LPSTR INFNEXTLINE(LPCSTR lpszLine);
// Lines from this one to the end of its section; 0 for null.
int INFLINECOUNT(LPCSTR lpszLine);
// Field n of a line (0 = the key before '=', 1 = the first field): 1 and
// the field in lpszOut, or 0 and an empty lpszOut when there is none.
int INFPARSEFIELD(LPCSTR lpszLine, int n, LPSTR lpszOut, int cbOut);
// The value of a key: 1 when found (a value of several fields exactly as
// stored, else without surrounding blanks and quotes), 0 and an empty
// output otherwise.
int INFGETPROFILESTRING(PINF pinf, LPCSTR lpszSection, LPCSTR lpszKey, LPSTR lpszOut, int cbOut);
// "section.key" (split at the last '.') on the default image.  The string
// is left as it was, unless lpszOut is the string itself.
int INFLOOKUP(LPSTR lpszDotted, LPSTR lpszOut, int cbOut);

// The loader, for an open DOS handle; null for -1, a file too long, or no
// memory.
PINF infLoadFile(int hFile);
