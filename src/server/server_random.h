// Unpredictable numbers for the server: ticket ids, their draws, claim
// tokens, all from the kernel's generator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// count random bytes as 2 * count lower-case hexadecimal digits.
std::string RandomHex(size_t count);
// A random number from 0 to most, both included.
uint32_t RandomUpTo(uint32_t most);
