/*
 * Turns a host's key presses and releases into held key codes. InputKeyDown and InputKeyUp only
 * pack the event and pass it to SubmitInput; KeyInputReady tells whether a queued press can go in
 * yet, and ApplyKeyInput carries it out. Input remembers the codes a key took, so its release
 * gives back those same codes whatever InputButtonCode returns by then.
 */
#include "input/host_input.h"

#include <cstring>

#include "input/input_parts.h"
#include "input/key_holds.h"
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

// Gives back all six entries, unused zeros included, so ReleaseKeyCode has to accept 0.
void LetGo(HeldKey* key) {
  for (uint8_t& code : key->codes) {
    ReleaseKeyCode(code);
    code = 0;
  }
  key->used = 0;
}

// The codes a key down holds: its own (up to two) and those of the buttons
// it is bound to, each once.
int CodesOfKey(const QueuedInput& input, uint32_t found[MostCodesPerKey]) {
  int n = 0;
  for (int i = 0; i < input.count && i < 2; ++i) found[n++] = input.codes[i];
  for (int button = 0; button < InputButtonCount && n < MostCodesPerKey; ++button) {
    if (!(input.buttons & InputButtonBit(button))) continue;
    const uint32_t code = InputButtonCode(button);
    // A code of 0 or above 0xFF counts as known and is skipped, since a held code is stored in one
    // byte.
    bool known = code == 0 || code > 0xFF;
    for (int i = 0; i < n && !known; ++i) known = found[i] == code;
    if (!known) found[n++] = code;
  }
  return n;
}

void PressKey(const QueuedInput& input) {
  if (KeyOf(input.id)) return;  // already down
  const uint32_t own = input.count > 0 ? input.codes[0] : 0;
  // The menu keys choose first. A press they take leaves no record, so its later release finds
  // nothing to let go.
  if (MenuKeysTakeKey(own, input.buttons)) return;
  uint32_t found[MostCodesPerKey] = {};
  const int n = CodesOfKey(input, found);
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
    slot->id = input.id;
    for (int i = 0; i < n; ++i) {
      slot->codes[i] = found[i] <= 0xFF ? static_cast<uint8_t>(found[i]) : 0;
      HoldKeyCode(slot->codes[i]);
    }
  }
  // Reached even when all 32 places are taken.
  if (own == VK_ESCAPE) TapMenuIconByInput();
}

}  // namespace

// Forgets the held keys without releasing their codes; ReleaseInputKeys gives them back.
void ResetInputKeys() {
  std::memset(&Input, 0, sizeof Input);
}

void ReleaseInputKeys() {
  for (HeldKey& key : Input.keys) {
    if (key.used) LetGo(&key);
  }
}

bool KeyInputReady(const QueuedInput& input) {
  // A repeat of a key already down is ready at once, because PressKey will ignore it.
  if (input.kind != QueuedKeyDown || KeyOf(input.id)) return true;
  uint32_t found[MostCodesPerKey] = {};
  const int n = CodesOfKey(input, found);
  for (int i = 0; i < n; ++i) {
    if (!IsKeyCodeFree(found[i])) return false;
  }
  return true;
}

void ApplyKeyInput(const QueuedInput& input) {
  if (input.kind == QueuedKeyDown) {
    PressKey(input);
    return;
  }
  HeldKey* key = KeyOf(input.id);
  if (key) LetGo(key);
}

void InputKeyDown(uint32_t id, const uint32_t* codes, int count, uint32_t buttons) {
  QueuedInput input = {};
  input.kind = QueuedKeyDown;
  input.id = id;
  for (int i = 0; i < count && i < 2; ++i) input.codes[input.count++] = codes[i];
  input.buttons = buttons;
  SubmitInput(input);
}

void InputKeyUp(uint32_t id) {
  QueuedInput input = {};
  input.kind = QueuedKeyUp;
  input.id = id;
  SubmitInput(input);
}
