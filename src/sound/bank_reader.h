// The reader the library loads each effect through: it reads one image of
// the sound bank, straight from the program's memory.
#pragma once

#include "system/mikmod_library.h"

#include <cstdint>

// The reader's three values: the image's first byte, its length and the
// read position (0 = the first byte). The next Read or Get delivers the
// image's byte at the read position.
extern const uint8_t* BankImage;
extern uint32_t BankImageLength;
extern int32_t BankReadPosition;

extern MREADER BankReader;

// Points the reader at an image, read position 0.
void PointBankReader(const uint8_t* image, uint32_t length);

// The reader's operations; the library calls them with &BankReader.
// Seek: origin 0 from the image's start, 1 from the read position, 2 from
// the image's end; 0 when it lands inside the image or on its end, else -1
// and the position stays.
int BankSeek(MREADER* reader, long offset, int origin);
long BankTell(MREADER* reader);
// Copies count bytes and returns count; 0 for a count of 0. A read that
// runs past the end copies what is left, fills the rest with zeros, stops
// at the end and returns 0.
BOOL BankRead(MREADER* reader, void* destination, size_t count);
// The next byte as 0 to 255; EOF (-1) at the end, where the position stays.
int BankGet(MREADER* reader);
// 1 when the read position is exactly the image's length.
BOOL BankEof(MREADER* reader);
