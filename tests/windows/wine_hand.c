/* What the tests under wine do as a Windows user or the system would, from
 * inside wine:
 *   wine-hand close TITLE         closes the window TITLE as its close box does (WM_CLOSE)
 *   wine-hand end-session TITLE   tells the window the user logs off (WM_QUERYENDSESSION, WM_ENDSESSION)
 *   wine-hand hold FILE SECONDS   keeps FILE open for reading, as most programs open a file
 *                                 (others may read and write it, not rename over it); prints
 *                                 "holding" when it has it
 * Exit status 0 when done, 1 when the window or the file was not there. */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

static HWND FindByTitle(const wchar_t* title) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    HWND window = FindWindowW(NULL, title);
    if (window) return window;
    Sleep(50);
  }
  return NULL;
}

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && wcscmp(argv[1], L"close") == 0) {
    HWND window = FindByTitle(argv[2]);
    return window && PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 1;
  }
  if (argc == 3 && wcscmp(argv[1], L"end-session") == 0) {
    HWND window = FindByTitle(argv[2]);
    if (!window) return 1;
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 10000, &answer);
    SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 10000, &answer);
    return 0;
  }
  if (argc == 4 && wcscmp(argv[1], L"hold") == 0) {
    HANDLE file = CreateFileW(argv[2], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
    if (file == INVALID_HANDLE_VALUE) return 1;
    printf("holding\n");
    fflush(stdout);
    Sleep((DWORD)_wtoi(argv[3]) * 1000);
    CloseHandle(file);
    return 0;
  }
  fprintf(stderr, "usage: wine-hand close TITLE | end-session TITLE | hold FILE SECONDS\n");
  return 2;
}
