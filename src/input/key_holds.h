// The handheld's keys as the hosts hold them: every virtual-key code counts
// what holds it down (a key, a pad's input, an on-screen button), and the
// system hears of it when the first takes it and the last lets go. The
// eight buttons of the settings record report the codes the record names.
#pragma once

#include <cstdint>

// The eight buttons of the settings record, in its order.
enum InputButton : int {
  InputButtonUp,
  InputButtonRight,
  InputButtonDown,
  InputButtonLeft,
  InputButtonA,
  InputButtonB,
  InputButtonC,
  InputButtonD,
  InputButtonCount,
};
constexpr uint32_t InputButtonBit(int button) { return 1u << button; }
constexpr uint32_t InputActionButtons =
    InputButtonBit(InputButtonA) | InputButtonBit(InputButtonB) | InputButtonBit(InputButtonC) | InputButtonBit(InputButtonD);

// The virtual-key code the game polls for a button (the settings record's);
// nullptr: the record's defaults.
using InputButtonCodeQuery = uint32_t (*)(int button);
void SetInputButtonCodeQuery(InputButtonCodeQuery query);
uint32_t InputButtonCode(int button);

// The buttons a key presses when the player has bound none: the arrows
// and Z, X, C, V, by the Windows code the key reports of itself.
uint32_t DefaultButtonsOfKey(uint32_t vk);

// One more / one less holder of the code; 0 and codes above 0xFF are none.
void HoldKeyCode(uint32_t vk);
void ReleaseKeyCode(uint32_t vk);

// The game reads the keys once a frame, between two pumps: a new frame of
// the keys starts at every pump.
void NextKeyFrame();
// Whether a new holder of the code would reach the game now as a press of
// its own. A code of one of the eight buttons that nothing holds must have
// been seen up for a whole frame since it was last pressed (the game turns
// once per press, and starts a run only on a press after a frame without
// one; the buttons A to D count as one for that), and a turn code must not
// come in the frame the other one was pressed (the bird takes one of them
// a frame). A code already held, or
// one the game never reads, is always free: a new holder changes nothing
// the game sees.
bool IsKeyCodeFree(uint32_t vk);

// Forgets every holder (no messages).
void ResetKeyHolds();

// The system's key state was replaced (a save state loaded): it is brought
// back to what is held now.
void ResyncKeyHolds();
