// The Windows console calls the platform layer makes, as one table, so that
// a test can stand in for a real console (Wine has none behind a pipe) and
// see the modes set and put back and the texts written as UTF-16.
#pragma once

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

struct ConsoleCalls {
  BOOL(WINAPI* getMode)(HANDLE console, LPDWORD mode);
  BOOL(WINAPI* setMode)(HANDLE console, DWORD mode);
  UINT(WINAPI* outputCodePage)();
  BOOL(WINAPI* writeWide)
  (HANDLE console, const void* text, DWORD length, LPDWORD written, LPVOID reserved);
};

// The calls in use: the system's, unless a test put its own in place.
extern ConsoleCalls consoleCalls;

// Puts back the console modes that startTerminal changed, as the end of the
// program and an interrupt do.
void restoreTerminal();
#endif
