#include "input/host_input.h"

#include <cstring>

#include "input/input_parts.h"
#include "system/system.h"

namespace {

constexpr int MostHeldKeys = 32;
constexpr int MostCodesPerKey = 6;

// A key down: the host's id for it and the codes it holds.
struct HeldKey {
  uint8_t used;
  uint32_t id;
  uint8_t codes[MostCodesPerKey];
};

struct KeyInputState {
  HeldKey keys[MostHeldKeys];
};

KeyInputState Input = {};

HeldKey* KeyOf(uint32_t id) {
  for (HeldKey& key : Input.keys) {
    if (key.used && key.id == id) return &key;
  }
  return nullptr;
}

void LetGo(HeldKey* key) {
  for (uint8_t& code : key->codes) {
    ReleaseKeyCode(code);
    code = 0;
  }
  key->used = 0;
}

}  // namespace

void ResetInputKeys() {
  std::memset(&Input, 0, sizeof Input);
}

void ReleaseInputKeys() {
  for (HeldKey& key : Input.keys) {
    if (key.used) LetGo(&key);
  }
}

void InputKeyDown(uint32_t id, const uint32_t* codes, int count, uint32_t buttons) {
  if (KeyOf(id)) return;  // already down
  const uint32_t own = count > 0 ? codes[0] : 0;
  if (MenuKeysTakeKey(own, buttons)) return;
  uint32_t found[MostCodesPerKey] = {};
  int n = 0;
  for (int i = 0; i < count && i < 2; ++i) found[n++] = codes[i];
  // The buttons the key is bound to, each code once.
  for (int button = 0; button < InputButtonCount && n < MostCodesPerKey; ++button) {
    if (!(buttons & InputButtonBit(button))) continue;
    const uint32_t code = InputButtonCode(button);
    bool known = code == 0 || code > 0xFF;
    for (int i = 0; i < n && !known; ++i) known = found[i] == code;
    if (!known) found[n++] = code;
  }
  HeldKey* slot = nullptr;
  for (HeldKey& key : Input.keys) {
    if (!key.used) {
      slot = &key;
      break;
    }
  }
  if (slot && n > 0) {
    *slot = HeldKey{};
    slot->used = 1;
    slot->id = id;
    for (int i = 0; i < n; ++i) {
      slot->codes[i] = found[i] <= 0xFF ? static_cast<uint8_t>(found[i]) : 0;
      HoldKeyCode(slot->codes[i]);
    }
  }
  if (own == VK_ESCAPE) TapMenuIconByInput();
}

void InputKeyUp(uint32_t id) {
  HeldKey* key = KeyOf(id);
  if (key) LetGo(key);
}

