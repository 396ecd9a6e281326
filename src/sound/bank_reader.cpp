/*
 * Answers the library's read calls from a borrowed memory image through one shared position, so
 * only one image is read at a time. PointBankReader comes first; after that the calls keep the
 * position from 0 to the length.
 */
#include "sound/bank_reader.h"

#include <cstdio>
#include <cstring>

const uint8_t* BankImage = nullptr;
uint32_t BankImageLength = 0;
int32_t BankReadPosition = 0;

MREADER BankReader = {BankSeek, BankTell, BankRead, BankGet, BankEof, 0, 0};

void PointBankReader(const uint8_t* image, uint32_t length) {
  BankImage = image;
  BankImageLength = length;
  BankReadPosition = 0;
  // The library adds iobase to absolute seeks, so one left from an earlier image would shift them.
  BankReader.iobase = 0;
  BankReader.prev_iobase = 0;
}

int BankSeek(MREADER*, long offset, int origin) {
  long target;
  switch (origin) {
    case SEEK_SET: target = offset; break;
    case SEEK_CUR: target = BankReadPosition + offset; break;
    case SEEK_END: target = static_cast<long>(BankImageLength) + offset; break;
    default: return -1;
  }
  if (target < 0 || target > static_cast<long>(BankImageLength)) return -1;
  BankReadPosition = static_cast<int32_t>(target);
  return 0;
}

long BankTell(MREADER*) {
  return BankReadPosition;
}

BOOL BankRead(MREADER*, void* destination, size_t count) {
  if (count == 0) return 0;
  const size_t left = BankImageLength - static_cast<uint32_t>(BankReadPosition);
  uint8_t* out = static_cast<uint8_t*>(destination);
  // With 10 bytes left, a read of 16 copies 10, zeroes 6 and returns 0.
  if (count > left) {
    std::memcpy(out, BankImage + BankReadPosition, left);
    std::memset(out + left, 0, count - left);
    BankReadPosition = static_cast<int32_t>(BankImageLength);
    return 0;
  }
  std::memcpy(out, BankImage + BankReadPosition, count);
  BankReadPosition += static_cast<int32_t>(count);
  return static_cast<BOOL>(count);
}

int BankGet(MREADER*) {
  if (static_cast<uint32_t>(BankReadPosition) >= BankImageLength) return EOF;
  // The byte is unsigned, so 0xFF returns 255 and cannot be mistaken for EOF.
  return BankImage[BankReadPosition++];
}

BOOL BankEof(MREADER*) {
  return static_cast<uint32_t>(BankReadPosition) == BankImageLength ? 1 : 0;
}
