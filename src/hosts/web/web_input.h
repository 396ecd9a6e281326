// The page's input translated into the input model: keys by their
// KeyboardEvent.code, the pointer (mouse, touch, pen) in CSS pixels of the
// canvas, the on-screen buttons and the gamepads' standard mapping. The
// page calls the tavoni_* functions below as its events arrive, between
// two frames.
#pragma once

#include <cstdint>

extern "C" {
// A key went down or up; repeats are the page's to drop.
void tavoni_key(const char* code, int down);
// The pointer, in CSS pixels from the canvas's top-left corner, with the
// canvas's size: down (a press outside the picture touches nothing; returns
// whether it touched), move and up (both clamped to the picture).
int tavoni_pointer_down(double x, double y, double width, double height);
void tavoni_pointer_move(double x, double y, double width, double height);
void tavoni_pointer_up(double x, double y, double width, double height);
// The on-screen buttons: 0 Left, 1 Right, 2 the button A.
void tavoni_screen_button(int button, int down);
// One gamepad's state, polled every animation frame: the bits of
// WebPadButton and the left stick, -1 to 1.
void tavoni_gamepad(int pad, int buttons, double stickX, double stickY);
void tavoni_gamepad_gone(int pad);
// A tap on the menu icon (the page's menu button): opens or closes the menu.
void tavoni_menu_icon();
// The page lost the focus or was hidden: lets go of everything held and
// pauses a run, as the window does.
void tavoni_focus_lost();
// Lets go of everything held, without the pause.
void tavoni_release_all();
}

enum WebPadButton : int {
  WebPadA = 1 << 0,
  WebPadB = 1 << 1,
  WebPadX = 1 << 2,
  WebPadY = 1 << 3,
  WebPadStart = 1 << 4,
  WebPadUp = 1 << 5,
  WebPadDown = 1 << 6,
  WebPadLeft = 1 << 7,
  WebPadRight = 1 << 8,
};
