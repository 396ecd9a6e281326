/*
 * Polls the frontend's pad, pointer and mouse through the callback it is given and passes them to
 * the input model as one pad state and two stylus levels, touch and mouse. The mouse reports
 * motion, so its cursor is kept in Input between calls; the other values are read afresh.
 * ResetLibretroInput centres that cursor and resets the input model with it.
 */
#include "hosts/libretro/libretro_input.h"

#include "input/host_input.h"
#include "system/clamp.h"
#include "system/screen.h"

namespace {

struct LibretroInputState {
  int32_t mouseX;
  int32_t mouseY;
};

LibretroInputState Input = {};

// The RetroPad's buttons as a standard pad's, by their places.
struct PadBinding {
  unsigned id;
  InputPadButton button;
};
// The RetroPad's B is the lower face button, where a standard pad has A, so the letters cross
// over: B feeds InputPadA and Y feeds InputPadX.
constexpr PadBinding PadBindings[] = {
    {RETRO_DEVICE_ID_JOYPAD_UP, InputPadUp},       {RETRO_DEVICE_ID_JOYPAD_DOWN, InputPadDown},
    {RETRO_DEVICE_ID_JOYPAD_LEFT, InputPadLeft},   {RETRO_DEVICE_ID_JOYPAD_RIGHT, InputPadRight},
    {RETRO_DEVICE_ID_JOYPAD_B, InputPadA},         {RETRO_DEVICE_ID_JOYPAD_A, InputPadB},
    {RETRO_DEVICE_ID_JOYPAD_Y, InputPadX},         {RETRO_DEVICE_ID_JOYPAD_X, InputPadY},
    {RETRO_DEVICE_ID_JOYPAD_START, InputPadStart},
};

// Gathers the bound buttons of port 0 into one bit mask and hands the left stick's raw axes over
// beside it.
void ReadPad(retro_input_state_t state) {
  uint32_t buttons = 0;
  for (const PadBinding& binding : PadBindings) {
    if (state(0, RETRO_DEVICE_JOYPAD, 0, binding.id)) buttons |= InputPadBit(binding.button);
  }
  const int32_t stickX = state(0, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_X);
  const int32_t stickY = state(0, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_Y);
  InputPadState(0, buttons, stickX, stickY);
}

void ReadStylus(retro_input_state_t state) {
  const bool touched = state(0, RETRO_DEVICE_POINTER, 0, RETRO_DEVICE_ID_POINTER_PRESSED) != 0;
  const int32_t x = MapPointer(state(0, RETRO_DEVICE_POINTER, 0, RETRO_DEVICE_ID_POINTER_X), ScreenWidth);
  const int32_t y = MapPointer(state(0, RETRO_DEVICE_POINTER, 0, RETRO_DEVICE_ID_POINTER_Y), ScreenHeight);
  // Sent whether pressed or not, so that the model is told of the release too.
  InputPointerLevel(StylusTouch, touched, x, y);
  // Clamping at each step keeps motion past an edge from piling up: at x 239 a move of +20 stays
  // at 239, and a following -5 gives 234 at once.
  Input.mouseX = Clamp(Input.mouseX + state(0, RETRO_DEVICE_MOUSE, 0, RETRO_DEVICE_ID_MOUSE_X), 0, ScreenWidth - 1);
  Input.mouseY = Clamp(Input.mouseY + state(0, RETRO_DEVICE_MOUSE, 0, RETRO_DEVICE_ID_MOUSE_Y), 0, ScreenHeight - 1);
  const bool clicked = state(0, RETRO_DEVICE_MOUSE, 0, RETRO_DEVICE_ID_MOUSE_LEFT) != 0;
  InputPointerLevel(StylusMouse, clicked, Input.mouseX, Input.mouseY);
}

}  // namespace

int32_t MapPointer(int16_t coordinate, int32_t size) {
  // The shift turns -0x7FFF..0x7FFF into 0..65534. For size 240 the centre 0 gives 32767 * 240 /
  // 65535 = 119 and the right edge gives 239; -0x8000 would give -1 before scaling and still ends
  // at 0.
  const int32_t offset = static_cast<int32_t>(coordinate) + 0x7FFF;
  return Clamp(offset * size / 0xFFFF, 0, size - 1);
}

void ResetLibretroInput() {
  Input = LibretroInputState{ScreenWidth / 2, ScreenHeight / 2};
  ResetInput();
}

void ReadLibretroInput(retro_input_state_t inputState) {
  if (!inputState) return;
  ReadPad(inputState);
  ReadStylus(inputState);
}

// The null description marks the end of the list for the frontend, so that entry has to stay last.
const retro_input_descriptor LibretroInputDescriptors[] = {
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_LEFT, "Turn left"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_RIGHT, "Turn right"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_UP, "Up (the menu's entry above)"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_DOWN, "Down (the menu's entry below)"},
    {0, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_X, "Turn left / right"},
    {0, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_Y, "Up / down"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_B, "Button A (in the menu: choose)"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_A, "Button B (in the menu: choose)"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_Y, "Button C (in the menu: choose)"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_X, "Button D (in the menu: choose)"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_START, "Menu (taps the menu icon)"},
    {0, RETRO_DEVICE_POINTER, 0, RETRO_DEVICE_ID_POINTER_PRESSED, "Stylus (touch)"},
    {0, RETRO_DEVICE_MOUSE, 0, RETRO_DEVICE_ID_MOUSE_LEFT, "Stylus (mouse)"},
    {0, 0, 0, 0, nullptr},
};
