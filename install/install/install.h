// install.h - what every module of the installer shares: its globals, the
// string loader, the path routines, and the dialog helpers that every
// installer dialog and message goes through.
#pragma once

#include <win16.h>

// An installer path: 65 characters and the terminator.
#define PATH_SIZE 66
// A string-table text as WSLOADSZ loads it.
#define STRING_SIZE 128
#define BUFTMP_SIZE 450

// ---------------------------------------------------------------------------
// Globals.

extern HINSTANCE hInstWS;               // the program's instance
extern HWND hwndWS;                     // the hidden main window; target of the exit request
extern char szSetupPath[PATH_SIZE];     // the destination directory the user typed
extern char szDiskPath[PATH_SIZE + 1];  // where the distribution disk is read from
extern const char szCaption[];          // "Fendral"
extern BOOL fMono;                      // the display has two colours
extern char bufTmp[BUFTMP_SIZE];        // scratch: valid until the next call that uses it
extern LPSTR pErrMsg;                   // the text the file-copy error dialog shows

// The exit request that F3 and the progress dialog's Cancel post to hwndWS.
#define IDM_EXITREQUEST 7

// ---------------------------------------------------------------------------
// Strings and paths.

// Loads string wId (at most 127 characters) into lpBuf, or into bufTmp when
// lpBuf is null; returns the buffer, empty when there is no such string.
// lpBuf holds at least STRING_SIZE bytes.
LPSTR WSLOADSZ(UINT wId, LPSTR lpBuf);
// Appends lpszAdd to lpszPath (a buffer of cbPath bytes) with one separator:
// a drive prefix and leading ".\" or "./" pairs of the addition are dropped,
// and an addition that is then empty or "." leaves the path as it is.  An
// empty path takes the addition as it stands (a name relative to the
// current directory), since it has no directory to separate it from.  A
// result too long for the buffer is cut.
void CATPATH(LPSTR lpszPath, int cbPath, LPCSTR lpszAdd);
// The file-name part of a path: after its last '\', '/' or ':'.
LPSTR FILENAME(LPCSTR lpszPath);
// Cuts a path to its directory: A:\DIR\FILE to A:\DIR, A:\FILE to A:\,
// A:FILE to A:, FILE to "".  Returns the path.
LPSTR STRIPPATHNAME(LPSTR lpszPath);
// The leading decimal digits as a non-negative number; 0 without any.
LONG ATOI(LPCSTR lpsz);

// ---------------------------------------------------------------------------
// Dialog helpers.

// Runs dialog nId modally under hwndOwner; its result, 0 when it cannot run.
int fDialog(int nId, HWND hwndOwner, DLGPROC lpProc);
// Centres the dialog (a third of the free height above it) and replaces
// every text of it and its controls that names an INF value.
void WSDLGINIT(HWND hDlg);
// Replaces the text of hwnd and of all its descendants that names an INF
// value ("section.key") by that value.
void INFDLGFIXUP(HWND hwnd);
// A Yes/No question (No is the default): 1 for Yes, 0 for No.
int FNERRORMSG(UINT wId);
// A warning with OK.
void FNOKMSGBOX(UINT wId);
void WSSTARTWAIT(void);
void WSENDWAIT(void);
// The file-copy error dialog: 0 Exit, 1 Ignore, 2 Retry.
BOOL WSERRORDLG(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);

// ---------------------------------------------------------------------------
// The installation.

// The whole installation: 1 when finished or cancelled, 0 when start-up or
// copying failed.
int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
// Finds and loads the INF file, makes the hidden main window and the
// gauge's and DDE's classes; 1 on success.
int AppInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
// The destination dialog; it ends with 1 (Continue) or 0 (Cancel confirmed).
BOOL WSINSTALLDLG(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
// 1 when the destination's drive has the space the INF asks for (a count
// of bytes read as unsigned 64 bits, against the drive's real free bytes).
int FNCHECKDISKSPACE(void);
// Checks szSetupPath (upper-cased first) when Continue is pressed: a drive
// letter and a colon, a drive that exists, a path DOS can hold, a drive
// that is not write-protected.  FALSE, the user told which, when it fails.
BOOL wsCheckDestination(void);
LRESULT APPWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Command IDM_EXITREQUEST: asks, and on Yes ends the installation.
LRESULT APPCOMMAND(HWND hwnd, UINT msg, WPARAM wId, LPARAM lParam);

// ---------------------------------------------------------------------------
// How the installation ended, told on the terminal once the screen is gone.

#define END_INSTALLED 0    // where, and how to start the product
#define END_NOTHINGDONE 1  // cancelled before anything was copied
#define END_CANCELLED 2    // cancelled while copying: what stays
#define END_FAILED 3       // why (szEndReason), and what stays
void WSREPORTEND(int nEnd);
// Keeps the text of the error that ends the installation, on one line.
void WSNOTEREASON(LPCSTR lpszText);
extern char szEndReason[200];
