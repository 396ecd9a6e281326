// The spine of the game: the main loop, the game states and their
// transitions, the polling of buttons and stylus, and the play frame.
#pragma once

#include <cstdint>

#include "game/game_variables.h"

enum GameStateValue : uint8_t {
  Title = 0,
  Playing = 1,
  GameOver = 2,
  Menu = 12,
  Quit = 255,
};

enum StylusPhaseValue : uint8_t {
  Idle = 0,
  Pressed = 1,
  Held = 2,
  Released = 3,
};

// The eight keys of the settings record, in polling order.
enum KeyIndex : int {
  KeyA = 0,
  KeyB,
  KeyC,
  KeyD,
  KeyUp,
  KeyRight,
  KeyDown,
  KeyLeft,
  KeyCount,
};

extern uint8_t GameState;
extern uint8_t StylusPhase;
extern uint8_t StylusTap;
extern int32_t StylusX;
extern int32_t StylusY;
extern uint8_t MenuReturnState;
extern uint8_t ButtonLatch;
extern uint8_t AnyButton;
extern uint8_t KeyPressed[KeyCount];  // this frame's poll, 1 when pressed

// Runs start-up, the frames until GameState is Quit, and shut-down:
// StartMainLoop, MainLoopFrame with its frame wait until it says the game
// ends, then EndMainLoop. A host that paces the frames itself (a browser's
// animation frames, a libretro frontend) calls the three on its own.
void MainLoop();

// Everything before the first frame: the BackBuffer's address, the sound
// library, the settings, the sound bank and the title screen.
void StartMainLoop();

// Whether MainLoopFrame waits out the frame's time itself.
enum FrameWait : uint8_t {
  WithoutFrameWait = 0,
  WithFrameWait = 1,
};

// One frame: RunFrame, the menu icon, the present and drain, the frame wait
// when asked for, and the sound's next mix. Returns false once the game is
// to end ("Quit", or a request from outside).
bool MainLoopFrame(FrameWait wait);

// After the last frame: writes the settings and releases the sound.
void EndMainLoop();

// One frame of the state machine: sound allowance, key poll, stylus tracker,
// button latch and the dispatch on GameState.
void RunFrame();

// The sixteen steps of a frame while a run is shown (Playing, or GameOver
// while it is not being left).
void PlayFrame();

// Draws the menu icon in the lower right corner, on top of every frame.
void DrawMenuIcon();

// Every variable of the main loop, with the value NewGame gives it.
GameVariableList MainLoopVariables();
// Puts every variable of this module back to its process-start value.
void ResetMainLoopState();
