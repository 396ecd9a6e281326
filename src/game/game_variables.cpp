/*
 * Works through raw addresses and byte counts: ResetVariables zeroes entries of any size, while
 * StartRunVariables writes only 1, 2 or 4 bytes.
 */
#include "game/game_variables.h"

#include <cstring>

void ResetVariables(GameVariableList list) {
  for (int i = 0; i < list.count; ++i) std::memset(list.variables[i].address, 0, list.variables[i].bytes);
}

void StartRunVariables(GameVariableList list) {
  for (int i = 0; i < list.count; ++i) {
    const GameVariable& variable = list.variables[i];
    if (variable.runValue == KeptByNewGame) continue;
    if (variable.bytes == 1) {
      // Narrowed to the variable's own width first, so the copy does not depend on byte order.
      const int8_t value = static_cast<int8_t>(variable.runValue);
      std::memcpy(variable.address, &value, 1);
    } else if (variable.bytes == 2) {
      const int16_t value = static_cast<int16_t>(variable.runValue);
      std::memcpy(variable.address, &value, 2);
    } else if (variable.bytes == 4) {
      std::memcpy(variable.address, &variable.runValue, 4);
    }
  }
}
