// win16/types.h - the basic types and macros of the Windows 3.x API.
//
// Widths are Win16's: WORD and UINT are 16 bits, LONG and DWORD 32 bits, and
// every handle is a 16-bit value, so that MAKELONG of two handles or atoms
// packs as programs expect.  WPARAM and LPARAM are pointer-wide so that a
// pointer fits in either.
#pragma once

#include <cstddef>
#include <cstdint>

#define FAR
#define NEAR
#define PASCAL
#define CDECL
#define WINAPI
#define CALLBACK
#define EXPORT
#define VOID void

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint16_t UINT;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef int BOOL;
typedef char *LPSTR, *PSTR, *NPSTR;
typedef const char *LPCSTR, *PCSTR;
typedef BYTE *LPBYTE;
typedef WORD *LPWORD;
typedef LONG *LPLONG;
typedef DWORD *LPDWORD;
typedef int *LPINT;
typedef void *LPVOID;
typedef const void *LPCVOID;

typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;

typedef WORD HANDLE;
typedef HANDLE HWND;
typedef HANDLE HINSTANCE;
typedef HANDLE HMODULE;
typedef HANDLE HGLOBAL;
typedef HANDLE HLOCAL;
typedef HANDLE HMENU;
typedef HANDLE HICON;
typedef HANDLE HCURSOR;
typedef HANDLE HDC;
typedef HANDLE HGDIOBJ;
typedef HANDLE HBRUSH;
typedef HANDLE HPEN;
typedef HANDLE HFONT;
typedef HANDLE HBITMAP;
typedef HANDLE HRSRC;
typedef HANDLE HFILE;
typedef WORD ATOM;
typedef DWORD COLORREF;

#ifndef NULL
#define NULL 0
#endif
#define FALSE 0
#define TRUE 1

#define LOBYTE(w) ((BYTE)((w)&0xFF))
#define HIBYTE(w) ((BYTE)(((WORD)(w) >> 8) & 0xFF))
#define LOWORD(l) ((WORD)((DWORD)(l)&0xFFFF))
#define HIWORD(l) ((WORD)(((DWORD)(l) >> 16) & 0xFFFF))
#define MAKEWORD(lo, hi) ((WORD)(((BYTE)(lo)) | ((WORD)((BYTE)(hi))) << 8))
#define MAKELONG(lo, hi) ((LONG)(((WORD)(lo)) | (((DWORD)((WORD)(hi))) << 16)))
#define MAKELPARAM(lo, hi) ((LPARAM)(DWORD)MAKELONG(lo, hi))
#define MAKEINTRESOURCE(i) ((LPSTR)(uintptr_t)((WORD)(i)))
#define MAKEINTATOM(i) ((LPSTR)(uintptr_t)((WORD)(i)))
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) ((BYTE)(rgb))
#define GetGValue(rgb) ((BYTE)(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) ((BYTE)((rgb) >> 16))

// A resource named by number rather than by string (MAKEINTRESOURCE).
#define IS_INTRESOURCE(p) (((uintptr_t)(p)) <= 0xFFFF)

typedef struct tagPOINT {
  int x;
  int y;
} POINT, *LPPOINT;

typedef struct tagRECT {
  int left;
  int top;
  int right;
  int bottom;
} RECT, *LPRECT;
typedef const RECT *LPCRECT;

// The type of a window procedure (WNDCLASS.lpfnWndProc).  Windows 3.0 had no
// name for it, and programs of that time name their own procedure WNDPROC.
typedef LRESULT (*WNDPROCFN)(HWND, UINT, WPARAM, LPARAM);
typedef BOOL (*DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void (*FARPROC)();

// The program's entry point, as the program defines it.
typedef int (*WINMAINPROC)(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
