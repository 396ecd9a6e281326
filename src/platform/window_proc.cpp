#include "platform/shell.h"

namespace {

// Stylus coordinates: x is the low 16 bits, y the high 16 bits less the
// 26 pixels by which the window stands above the top of the screen.
int32_t PenX(LPARAM lParam) { return static_cast<int32_t>(LOWORD(lParam)); }
int32_t PenY(LPARAM lParam) { return static_cast<int32_t>(HIWORD(lParam)) - TaskBarHeight; }

}  // namespace

void PostPen(UINT message, int32_t x, int32_t y) {
  const WPARAM buttons = message == WM_LBUTTONUP ? 0 : MK_LBUTTON;
  PostMessage(FindWindow(WindowClassName, nullptr), message, buttons,
              MAKELPARAM(static_cast<uint32_t>(x), static_cast<uint32_t>(y + TaskBarHeight)));
}

LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
    case WM_ACTIVATE:
    case WM_ENABLE:
    case WM_WININICHANGE:
      SetTaskBarVisible(false);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_CLOSE:
      // Closing the window ends the game as "Quit" does, so that the
      // settings and the high score are written.
      PlatformState.quitRequested = 1;
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_LBUTTONDBLCLK:
      return 0;
    case WM_LBUTTONDOWN:
      PlatformState.pen.downX = PenX(lParam);
      PlatformState.pen.downY = PenY(lParam);
      PlatformState.pen.isDown = 1;
      return 0;
    case WM_MOUSEMOVE:
      PlatformState.pen.moveX = PenX(lParam);
      PlatformState.pen.moveY = PenY(lParam);
      return 0;
    case WM_LBUTTONUP:
      PlatformState.pen.isDown = 0;
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}
