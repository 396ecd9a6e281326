/*
 * Shapes bytes from getrandom into hexadecimal text or a bounded number, keeping no state between
 * calls and throwing std::runtime_error when the kernel gives none.
 */
#include "server/server_random.h"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

namespace {

void Fill(uint8_t* bytes, size_t count) {
  size_t got = 0;
  while (got < count) {
    // A call may deliver fewer bytes than asked or be interrupted by a signal, so the loop asks
    // for the rest.
    const ssize_t now = getrandom(bytes + got, count - got, 0);
    if (now < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("the kernel's random generator cannot be read");
    }
    got += static_cast<size_t>(now);
  }
}

constexpr char Hex[] = "0123456789abcdef";

}  // namespace

std::string RandomHex(size_t count) {
  std::string text;
  uint8_t byte = 0;
  for (size_t i = 0; i < count; ++i) {
    Fill(&byte, 1);
    text += Hex[byte >> 4];
    text += Hex[byte & 15];
  }
  return text;
}

uint32_t RandomUpTo(uint32_t most) {
  // Rejection keeps every value equally likely.
  const uint64_t range = static_cast<uint64_t>(most) + 1;
  // The largest multiple of range within 2^32. For most = 9 it is 4294967290, so the six values
  // from there up are drawn again.
  const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % range);
  for (;;) {
    uint32_t value = 0;
    Fill(reinterpret_cast<uint8_t*>(&value), sizeof value);
    if (value < limit) return static_cast<uint32_t>(value % range);
  }
}
