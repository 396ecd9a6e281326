// The autopilot's steering: a search over the bird's next frames for the
// quickest way to something worth touching, keeping clear of what hurts.
#pragma once

#include <cstdint>

enum SteerAction : uint8_t {
  SteerStraight,
  SteerRight,
  SteerLeft,
};

struct SteerChoice {
  SteerAction action;
  int32_t framesToTarget;  // -1: no target within reach, only kept safe
};

enum SteerGoal : uint8_t {
  SteerForLinks,      // links, and creatures while invincible; clear of harm
  SteerForCreatures,  // straight at the creatures: the run should end
};

// Reads the game's state as the last frame left it and chooses what the
// turn keys do in the next frame.
SteerChoice ChooseSteering(SteerGoal goal);
