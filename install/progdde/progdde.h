// progdde.h - the product's Program Manager groups, built through DDE.
//
// The installer is a DDE client of Program Manager (service and topic
// PROGMAN): one execute per command, each waited for until it is
// acknowledged or dwDdeTimeout has passed, which counts as a negative
// acknowledgement.  Every text argument of a command (group names, titles,
// command lines, icon paths) is sent quoted, with its quotes doubled and
// its control characters as blanks, so no text of the INF file or of the
// destination can end a command or start another.  After the exit command
// the installer waits (as long again) for Program Manager's terminate and
// answers it; only a server that sends none gets a terminate of ours.
#pragma once

#include <win16.h>

// The group line's section: "progman.groups".  Field 1 is the group's name
// and names its item section; a field 2 keeps the group open.  An item
// line: title, program, icon file, icon index.

extern HWND hwndDDE;
extern BOOL fInitiate;
extern HWND hwndServer;
extern BOOL fAck;
extern HWND hWndProgman;
extern const char szProgman[];
// The longest wait for one acknowledgement, in milliseconds.
extern DWORD dwDdeTimeout;
// The last wait ended for lack of time, not with an answer.
extern BOOL fDdeTimedOut;

// 1 when done, 0 when the INF has no group section.
int WSPROGMAN(HWND hwndOwner);
void SETPROGMANSIZE(void);
void ACTIVATEMAIN(void);
// lpszOut (PROGMAN_PATH_SIZE bytes) = szSetupPath, '\', the file-name part.
#define PROGMAN_PATH_SIZE 200
void GENERATEPROGMANPATH(LPCSTR lpszPath, LPSTR lpszOut);

HWND DDEINIT(HINSTANCE hInstance, HINSTANCE hPrevInstance);
HWND DDEINITIATE(LPCSTR lpszService, LPCSTR lpszTopic);
HWND DDESENDINITIATE(ATOM aService, ATOM aTopic);
// Non-zero for a positive acknowledgement.
int DDEEXEC(HWND hwndTo, LPCSTR lpszCommand);
int DDEWAIT(HWND hwndFrom);
int DDETERMINATE(HWND hwndFrom);
LRESULT ddeWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The group, made (and emptied first with fDelete) and current; Program
// Manager's window, or 0 when it cannot be reached or refused the group
// (the user told which and why).
HWND FMOPEN(LPCSTR lpszGroup, BOOL fDelete);
int FMACTIVATE(LPCSTR lpszGroup);
int FMMINIMIZE(LPCSTR lpszGroup);
int FMADDITEM(LPCSTR lpszTitle, LPCSTR lpszCmdLine, LPCSTR lpszIcon, int nIndex);
void FMCLOSE(void);
