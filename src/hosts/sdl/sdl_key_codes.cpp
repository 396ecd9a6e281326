/*
 * Translates SDL keys into Windows virtual-key codes, and tells which key presses switch
 * fullscreen. Letters go by the layout first, everything else by the key's place on the keyboard.
 * Both functions work from their arguments alone and keep no state.
 */
#include "hosts/sdl/sdl_key_codes.h"

#include "system/system.h"

// Writes up to two codes and returns how many; entries past that count are left as they were, and
// a key without a code gives 0.
int VirtualKeysOfSdlKey(SDL_Scancode scancode, SDL_Keycode key, uint32_t codes[2]) {
  uint32_t code = 0;
  uint32_t second = 0;
  // Letters follow the layout, as their Windows codes do; keys of layouts
  // without Latin letters fall back to their place.
  if (key >= SDLK_a && key <= SDLK_z) {
    // On a Dvorak layout the key in the place of S yields SDLK_o, so the code is 'A' + 14, 'O'.
    code = static_cast<uint32_t>('A' + (key - SDLK_a));
  } else if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    // On a Cyrillic layout the key in the place of Q has no Latin keycode; its scancode lies 16
    // past A's, which gives 'Q'.
    code = static_cast<uint32_t>('A' + (scancode - SDL_SCANCODE_A));
  } else if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
    // Digits go by place, so the top row gives them even where the layout puts other signs there
    // unshifted. SDL orders the scancodes 1 to 9, then 0, so 0 needs its own case below.
    code = static_cast<uint32_t>('1' + (scancode - SDL_SCANCODE_1));
  } else if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) {
    code = static_cast<uint32_t>(VK_F1 + (scancode - SDL_SCANCODE_F1));
  } else if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24) {
    // SDL's F13 to F24 do not follow on from F12, while the Windows codes run on: F13 is VK_F1 +
    // 12.
    code = static_cast<uint32_t>(VK_F1 + 12 + (scancode - SDL_SCANCODE_F13));
  } else if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) {
    // Num Lock is not looked at: keypad 7 is VK_NUMPAD0 + 7 either way. Keypad 0 comes after 9
    // here too, and is handled below.
    code = static_cast<uint32_t>(VK_NUMPAD0 + 1 + (scancode - SDL_SCANCODE_KP_1));
  } else {
    switch (scancode) {
      case SDL_SCANCODE_0: code = '0'; break;
      case SDL_SCANCODE_KP_0: code = VK_NUMPAD0; break;
      case SDL_SCANCODE_RETURN:
      case SDL_SCANCODE_RETURN2:
      case SDL_SCANCODE_KP_ENTER: code = VK_RETURN; break;
      case SDL_SCANCODE_ESCAPE: code = VK_ESCAPE; break;
      case SDL_SCANCODE_BACKSPACE: code = VK_BACK; break;
      case SDL_SCANCODE_TAB: code = VK_TAB; break;
      case SDL_SCANCODE_SPACE: code = VK_SPACE; break;
      case SDL_SCANCODE_MINUS: code = VK_OEM_MINUS; break;
      case SDL_SCANCODE_EQUALS: code = VK_OEM_PLUS; break;
      case SDL_SCANCODE_LEFTBRACKET: code = VK_OEM_4; break;
      case SDL_SCANCODE_RIGHTBRACKET: code = VK_OEM_6; break;
      case SDL_SCANCODE_BACKSLASH:
      case SDL_SCANCODE_NONUSHASH: code = VK_OEM_5; break;
      case SDL_SCANCODE_SEMICOLON: code = VK_OEM_1; break;
      case SDL_SCANCODE_APOSTROPHE: code = VK_OEM_7; break;
      case SDL_SCANCODE_GRAVE: code = VK_OEM_3; break;
      case SDL_SCANCODE_COMMA: code = VK_OEM_COMMA; break;
      case SDL_SCANCODE_PERIOD: code = VK_OEM_PERIOD; break;
      case SDL_SCANCODE_SLASH: code = VK_OEM_2; break;
      case SDL_SCANCODE_NONUSBACKSLASH: code = VK_OEM_102; break;
      case SDL_SCANCODE_CAPSLOCK: code = VK_CAPITAL; break;
      case SDL_SCANCODE_PRINTSCREEN: code = VK_SNAPSHOT; break;
      case SDL_SCANCODE_SCROLLLOCK: code = VK_SCROLL; break;
      case SDL_SCANCODE_PAUSE: code = VK_PAUSE; break;
      case SDL_SCANCODE_INSERT: code = VK_INSERT; break;
      case SDL_SCANCODE_HOME: code = VK_HOME; break;
      case SDL_SCANCODE_PAGEUP: code = VK_PRIOR; break;
      case SDL_SCANCODE_DELETE: code = VK_DELETE; break;
      case SDL_SCANCODE_END: code = VK_END; break;
      case SDL_SCANCODE_PAGEDOWN: code = VK_NEXT; break;
      case SDL_SCANCODE_RIGHT: code = VK_RIGHT; break;
      case SDL_SCANCODE_LEFT: code = VK_LEFT; break;
      case SDL_SCANCODE_DOWN: code = VK_DOWN; break;
      case SDL_SCANCODE_UP: code = VK_UP; break;
      case SDL_SCANCODE_NUMLOCKCLEAR: code = VK_NUMLOCK; break;
      case SDL_SCANCODE_KP_DIVIDE: code = VK_DIVIDE; break;
      case SDL_SCANCODE_KP_MULTIPLY: code = VK_MULTIPLY; break;
      case SDL_SCANCODE_KP_MINUS: code = VK_SUBTRACT; break;
      case SDL_SCANCODE_KP_PLUS: code = VK_ADD; break;
      case SDL_SCANCODE_KP_PERIOD: code = VK_DECIMAL; break;
      case SDL_SCANCODE_APPLICATION: code = VK_APPS; break;
      // Modifiers give two codes, the one for either side first, then the one for their own side.
      case SDL_SCANCODE_LSHIFT: code = VK_SHIFT; second = VK_LSHIFT; break;
      case SDL_SCANCODE_RSHIFT: code = VK_SHIFT; second = VK_RSHIFT; break;
      case SDL_SCANCODE_LCTRL: code = VK_CONTROL; second = VK_LCONTROL; break;
      case SDL_SCANCODE_RCTRL: code = VK_CONTROL; second = VK_RCONTROL; break;
      case SDL_SCANCODE_LALT: code = VK_MENU; second = VK_LMENU; break;
      case SDL_SCANCODE_RALT: code = VK_MENU; second = VK_RMENU; break;
      case SDL_SCANCODE_LGUI: code = VK_LWIN; break;
      case SDL_SCANCODE_RGUI: code = VK_RWIN; break;
      default: break;
    }
  }
  int n = 0;
  // Zero stands for no code, so an unlisted key adds nothing.
  if (code) codes[n++] = code;
  if (second) codes[n++] = second;
  return n;
}

// Repeats are refused, so that holding the keys down switches once and not back and forth.
// Releases are refused too.
bool IsFullscreenToggle(const SDL_KeyboardEvent& key) {
  if (key.type != SDL_KEYDOWN || key.repeat) return false;
  const bool enter = key.keysym.scancode == SDL_SCANCODE_RETURN || key.keysym.scancode == SDL_SCANCODE_KP_ENTER;
  // F11 counts with any modifiers held; Return and the keypad's Enter need an Alt key, left or
  // right.
  return key.keysym.scancode == SDL_SCANCODE_F11 || (enter && (key.keysym.mod & KMOD_ALT) != 0);
}
