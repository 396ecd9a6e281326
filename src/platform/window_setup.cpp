// The window class, the main window and the full-screen step.
#include "platform/shell.h"

WORD RegisterWindowClass(HINSTANCE instance) {
  WNDCLASS windowClass = {};
  windowClass.style = 0;  // no double-click messages
  windowClass.lpfnWndProc = WindowProc;
  windowClass.cbClsExtra = 0;
  windowClass.cbWndExtra = 0;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIcon(instance, ProgramIconId);
  windowClass.hCursor = 0;
  windowClass.hbrBackground = BLACK_BRUSH;
  windowClass.lpszMenuName = nullptr;
  windowClass.lpszClassName = WindowClassName;
  return RegisterClass(&windowClass);
}

int CreateMainWindow(HINSTANCE instance, int showCommand) {
  // WM_CREATE arrives inside this call, while PlatformState.window is still
  // empty.
  HWND window = CreateWindowEx(0, WindowClassName, WindowClassName, WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT,
                               ScreenWidth, ScreenHeight, nullptr, nullptr, instance, nullptr);
  PlatformState.window = window;
  if (!window) return 0;
  ShowWindow(window, showCommand);
  UpdateWindow(window);
  return 1;
}

// The window's rectangle is read anew each time, so every call moves the
// window again. Right and bottom go where MoveWindow takes width and height:
// one hide and one show put a window back where it stood.
void SetTaskBarVisible(bool visible) {
  RECT rect = {};
  GetWindowRect(PlatformState.window, &rect);
  HWND taskBar = FindWindow("HHTaskbar", nullptr);
  if (!visible) {
    SHFullScreen(PlatformState.window, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON);
    ShowWindow(taskBar, SW_HIDE);
    MoveWindow(PlatformState.window, rect.left, rect.top - TaskBarHeight, rect.right, rect.bottom + TaskBarHeight, 1);
  } else {
    SHFullScreen(PlatformState.window, SHFS_SHOWTASKBAR | SHFS_SHOWSIPBUTTON | SHFS_SHOWSTARTICON);
    ShowWindow(taskBar, SW_SHOW);
    MoveWindow(PlatformState.window, rect.left, rect.top + TaskBarHeight, rect.right, rect.bottom - 2 * TaskBarHeight, 1);
  }
}
