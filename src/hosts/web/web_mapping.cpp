/*
 * Translates the page's key names and canvas points without keeping any state. Letters, digits,
 * numpad digits and function keys are computed from the name's own characters, while other names
 * are looked up in a table. Points are scaled to the 240 x 320 picture, then either refused or
 * clamped when they fall outside.
 */
#include "hosts/web/web_mapping.h"

#include <cmath>
#include <cstring>

#include "system/screen.h"
#include "system/system.h"

namespace {

// The keys the page names by their place on the keyboard (event.code),
// with the virtual key and, for the two-sided ones, the side's own key.
struct WebKeyName {
  const char* name;
  uint32_t vk;
  uint32_t second;
};

// Names must match exactly, including case. A name found neither here nor by the patterns in
// VirtualKeysOfWebKey yields no codes.
const WebKeyName WebKeyNames[] = {
    {"ArrowLeft", VK_LEFT, 0},      {"ArrowRight", VK_RIGHT, 0},     {"ArrowUp", VK_UP, 0},
    {"ArrowDown", VK_DOWN, 0},      {"Escape", VK_ESCAPE, 0},        {"Enter", VK_RETURN, 0},
    {"NumpadEnter", VK_RETURN, 0},  {"Space", VK_SPACE, 0},          {"Backspace", VK_BACK, 0},
    {"Tab", VK_TAB, 0},             {"Minus", VK_OEM_MINUS, 0},      {"Equal", VK_OEM_PLUS, 0},
    {"BracketLeft", VK_OEM_4, 0},   {"BracketRight", VK_OEM_6, 0},   {"Backslash", VK_OEM_5, 0},
    {"Semicolon", VK_OEM_1, 0},     {"Quote", VK_OEM_7, 0},          {"Backquote", VK_OEM_3, 0},
    {"Comma", VK_OEM_COMMA, 0},     {"Period", VK_OEM_PERIOD, 0},    {"Slash", VK_OEM_2, 0},
    {"IntlBackslash", VK_OEM_102, 0}, {"CapsLock", VK_CAPITAL, 0},   {"Insert", VK_INSERT, 0},
    {"Delete", VK_DELETE, 0},       {"Home", VK_HOME, 0},            {"End", VK_END, 0},
    {"PageUp", VK_PRIOR, 0},        {"PageDown", VK_NEXT, 0},        {"ShiftLeft", VK_SHIFT, VK_LSHIFT},
    {"ShiftRight", VK_SHIFT, VK_RSHIFT}, {"ControlLeft", VK_CONTROL, VK_LCONTROL},
    {"ControlRight", VK_CONTROL, VK_RCONTROL}, {"AltLeft", VK_MENU, VK_LMENU}, {"AltRight", VK_MENU, VK_RMENU},
    {"MetaLeft", VK_LWIN, 0},       {"MetaRight", VK_RWIN, 0},       {"ContextMenu", VK_APPS, 0},
    {"NumpadMultiply", VK_MULTIPLY, 0}, {"NumpadAdd", VK_ADD, 0},    {"NumpadSubtract", VK_SUBTRACT, 0},
    {"NumpadDecimal", VK_DECIMAL, 0}, {"NumpadDivide", VK_DIVIDE, 0}, {"NumLock", VK_NUMLOCK, 0},
    {"ScrollLock", VK_SCROLL, 0},   {"Pause", VK_PAUSE, 0},          {"PrintScreen", VK_SNAPSHOT, 0},
};

}  // namespace

int VirtualKeysOfWebKey(const char* code, uint32_t codes[2]) {
  uint32_t vk = 0;
  uint32_t second = 0;
  const size_t length = std::strlen(code);
  if (length == 4 && std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z') {
    // Virtual-key codes of letters and digits equal their ASCII values, so "KeyA" gives 65 and
    // "Digit7" gives 55.
    vk = static_cast<uint32_t>(code[3]);
  } else if (length == 6 && std::strncmp(code, "Digit", 5) == 0 && code[5] >= '0' && code[5] <= '9') {
    vk = static_cast<uint32_t>(code[5]);
  } else if (length == 7 && std::strncmp(code, "Numpad", 6) == 0 && code[6] >= '0' && code[6] <= '9') {
    vk = static_cast<uint32_t>(VK_NUMPAD0 + (code[6] - '0'));
  } else if ((length == 2 || length == 3) && code[0] == 'F' && code[1] >= '1' && code[1] <= '9') {
    // "F5" gives 5 and "F12" gives 1 * 10 + 2 = 12, which becomes VK_F1 + 11. "F25" is out of
    // range and leaves vk at 0.
    const int n = length == 2 ? code[1] - '0' : (code[1] - '0') * 10 + (code[2] - '0');
    if (n >= 1 && n <= 24) vk = static_cast<uint32_t>(VK_F1 + n - 1);
  } else {
    for (const WebKeyName& named : WebKeyNames) {
      if (std::strcmp(code, named.name) == 0) {
        vk = named.vk;
        second = named.second;
        break;
      }
    }
  }
  int n = 0;
  // The generic code goes first, since tavoni_key looks up the default buttons by codes[0].
  // Entries past the returned count are not written.
  if (vk) codes[n++] = vk;
  if (second) codes[n++] = second;
  return n;
}

bool CanvasToBackBuffer(double x, double y, double width, double height, bool clamp, int32_t* bx, int32_t* by) {
  // Written as !(width > 0) so that a NaN size is refused along with zero and negative ones.
  if (!(width > 0) || !(height > 0) || !std::isfinite(x) || !std::isfinite(y)) return false;
  // On a 480 x 640 canvas, x = 100.5 scales to 50.25 and so to pixel 50. Rounding down instead of
  // towards zero keeps -0.5 outside, at -1; a cast would make it pixel 0.
  const double px = std::floor(x * ScreenWidth / width);
  const double py = std::floor(y * ScreenHeight / height);
  const bool inside = px >= 0 && px < ScreenWidth && py >= 0 && py < ScreenHeight;
  // On refusal *bx and *by stay untouched, so the caller must have its own values ready. Clamping
  // below happens before the conversion to integers, so a far-off point cannot overflow them.
  if (!inside && !clamp) return false;
  *bx = static_cast<int32_t>(px < 0 ? 0 : px > 239 ? 239 : px);
  *by = static_cast<int32_t>(py < 0 ? 0 : py > 319 ? 319 : py);
  return true;
}

