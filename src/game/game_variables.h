// The lists by which each game module names its variables: the module's
// reset puts every one back to 0, its process-start value, and NewGame gives
// each run variable its start-of-run value. A variable a module adds goes
// into its list, and both follow.
#pragma once

#include <cstddef>
#include <cstdint>

// The run value of a variable that NewGame does not set (a table, which
// NewGame empties slot by slot, or a variable that outlives the run).
constexpr int32_t KeptByNewGame = INT32_MIN;

struct GameVariable {
  const char* name;
  void* address;
  size_t bytes;      // 1, 2 or 4 for a variable NewGame sets
  int32_t runValue;  // what NewGame sets, or KeptByNewGame
};

#define GAME_VARIABLE(variable, runValue) GameVariable{#variable, &(variable), sizeof(variable), (runValue)}

struct GameVariableList {
  const GameVariable* variables;
  int count;
};

template <int N>
constexpr GameVariableList ListOf(const GameVariable (&variables)[N]) {
  return GameVariableList{variables, N};
}

// Every variable of the list to 0, every byte of a table too.
void ResetVariables(GameVariableList list);

// Every variable of the list that has a run value to that value.
void StartRunVariables(GameVariableList list);
