// shell.h - the Update Utility's shell: start-up, the hidden main window, the
// main dialog with its drive lists, About and Help, the Start button's run;
// the progress and completion dialogs; and the state that only the shell
// keeps.  The shell stands at the top of the program: no other module
// includes this header.
#pragma once

#include "common/common.h"

// ---------------------------------------------------------------------------
// The shell's state.

extern HWND hwndUpdate;                 // the hidden main window
extern char szIniPath[PATH_SIZE + 16];  // fendral.ini in the program's directory
extern char szFromSpec[PATH_SIZE];      // A:\*.*
extern char szToRoot[PATH_SIZE];        // C:\  (with the back-slash)

// The completion dialog's inputs, set just before it opens.
extern DWORD nSummaryFiles;  // unsigned 32 bits, as the count of control 343 may pass 65,535
extern DWORD lSummaryBytes;

// ---------------------------------------------------------------------------
// Start-up and the main dialog.

int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
ATOM InitUpdateClass(HINSTANCE hInstance);
BOOL CreateUpdateWindow(HINSTANCE hInstance, int nCmdShow);
// The hidden main window's procedure (class TarvelWClass).
LRESULT WNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL RESTORE(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL ABOUT(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
void ReadDriveSettings(HWND hDlg);
void SaveDriveSettings(HWND hDlg);

// The Start button: one whole update from the From drive to the To drive.
void RunUpdate(HWND hDlg);

// ---------------------------------------------------------------------------
// Progress and completion dialogs.

BOOL DISPLAYREST(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL RESTCMPLTE(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
