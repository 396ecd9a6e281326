// The window class, the main window and the full-screen step.
#include "platform/shell.h"

WORD RegisterWindowClass(HINSTANCE instance) {
  WNDCLASS windowClass = {};
  windowClass.style = 0;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = 101;
  windowClass.hbrBackground = BLACK_BRUSH;
  windowClass.lpszClassName = WindowClassName;
  return RegisterClass(&windowClass);
}

int CreateMainWindow(HINSTANCE instance, int showCommand) {
  HWND window = CreateWindowEx(0, WindowClassName, WindowClassName, WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT,
                               240, 320, nullptr, nullptr, instance, nullptr);
  PlatformState.window = window;
  if (!window) return 0;
  ShowWindow(window, showCommand);
  UpdateWindow(window);
  return 1;
}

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
