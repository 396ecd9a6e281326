// The replay file: what a session's game read, frame by frame, in a small
// versioned format with a checksum (docs/replay-format.md describes it byte
// by byte). This file holds the format alone: the frame record, its
// encoder and decoder, and the checks a file must pass before it is played.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/shell.h"
#include "settings/settings.h"

constexpr uint8_t ReplayMagic[8] = {'T', 'V', 'R', 'P', '\r', '\n', 0x1A, '\n'};
// Version 1: a session of its own. Version 2: a ranked session, which names
// the ticket it was played with after the settings record.
constexpr uint16_t ReplayVersion = 1;
constexpr uint16_t ReplayRankedVersion = 2;
constexpr size_t ReplaySettingsBytes = SaveRecordBytes;
// Magic, version, flags, the settings record.
constexpr size_t ReplayHeaderBytes = 8 + 2 + 2 + ReplaySettingsBytes;
// A ranked session's ticket: its 16-byte id and the draws K.
constexpr size_t ReplayTicketIdBytes = 16;
constexpr size_t ReplayRankedHeaderBytes = ReplayHeaderBytes + ReplayTicketIdBytes + 4;
// The most draws a ticket can ask for: 2^20.
constexpr uint32_t ReplayMostTicketDraws = 1u << 20;
// The frame count and the CRC-32.
constexpr size_t ReplayTrailerBytes = 8;
// Far above any session a person plays; a larger file is not read at all.
constexpr size_t ReplayLargestFile = 256u << 20;

// The most frames a replay may hold: over four days of play at the
// shortest frame delay. A file that claims more is refused as damaged.
constexpr uint32_t ReplayMostFrames = 10000000;
// Pen coordinates come from the 16-bit halves of window messages (x 0 to
// 65535, y -26 to 65509); a replay whose points lie outside what 16 bits
// hold, signed or unsigned, is refused as damaged.
constexpr int32_t ReplayLowestPenCoordinate = -32768;
constexpr int32_t ReplayHighestPenCoordinate = 65535;

// Header flags.
constexpr uint16_t ReplaySoundUnavailable = 0x0001;  // the session's sound failed to load
constexpr uint16_t ReplayKnownFlags = ReplaySoundUnavailable;

// The most key queries one frame can hold (a count byte).
constexpr int ReplayMostKeyQueries = 255;

// What the game read in one frame.
struct ReplayFrame {
  uint8_t keyQueries;  // how many key queries the frame made
  // Per query: bit 0 "pressed since the last query" (result bit 0), bit 1
  // "down now" (result bit 15).
  uint8_t keys[ReplayMostKeyQueries];
  PenState pen;  // the pen state the frame saw
  uint8_t quit;  // a quit had been requested by the end of the frame's drain
};

bool SameFrame(const ReplayFrame& a, const ReplayFrame& b);

// The 2-bit form of a key query's result, and the result it stands for.
uint8_t KeyBitsOf(SHORT result);
SHORT KeyResultOf(uint8_t bits);

// The ticket of a ranked session: the scores server's id for it, and the
// number of draws of the game's random generator made before the first
// title frame.
struct ReplayTicket {
  uint8_t id[ReplayTicketIdBytes];
  uint32_t draws;
};

// What a replay keeps of the session's start.
struct ReplayStart {
  uint8_t settings[ReplaySettingsBytes];  // the settings record the first frame saw
  uint16_t flags;
  bool ranked;          // played with a ticket (a version 2 file)
  ReplayTicket ticket;  // when ranked
};

// A ticket written as the command line and the scores server write it:
// "ID:K", the id as 32 hexadecimal digits, K from 0 to 2^20.
bool ParseReplayTicket(const char* text, ReplayTicket* ticket);
// The id alone as 32 lower-case hexadecimal digits.
std::string ReplayTicketIdText(const ReplayTicket& ticket);
bool ParseReplayTicketId(const char* text, ReplayTicket* ticket);

// CRC-32 (the one of zip and PNG), continued from crc (0 to start).
uint32_t Crc32(uint32_t crc, const uint8_t* bytes, size_t length);

// Writes a replay to a stream as the frames come: the header, the frame
// records (runs of equal frames folded into one byte), and at the end the
// frame count and the CRC of everything before it.
class ReplayWriter {
 public:
  explicit ReplayWriter(FILE* out) : out_(out) {}
  void WriteHeader(const ReplayStart& start);
  void WriteFrame(const ReplayFrame& frame);
  // Writes the trailer; false when any write failed.
  bool Finish();

 private:
  void Put(const uint8_t* bytes, size_t length);
  void PutVarint(int32_t value);
  void FlushRepeats();

  FILE* out_;
  uint32_t crc_ = 0;
  uint32_t frames_ = 0;
  uint32_t repeats_ = 0;  // frames equal to last_ not yet written
  bool haveLast_ = false;
  bool failed_ = false;
  ReplayFrame last_ = {};
};

// A replay file read whole and checked from end to end.
struct ReplayData {
  std::vector<uint8_t> bytes;
  size_t headerBytes = ReplayHeaderBytes;  // where the frame records begin
  ReplayStart start = {};
  uint32_t frames = 0;
};

// Reads and checks a replay file: its magic, version, flags, checksum and
// every frame record. False, with the reason in error, for a file that is
// missing, foreign, of another version, or damaged.
bool ReadReplayFile(const char* path, ReplayData* replay, char* error, size_t errorSize);
// The same checks over bytes in memory.
bool ParseReplay(std::vector<uint8_t> bytes, ReplayData* replay, char* error, size_t errorSize);

// Walks the frame records of a checked replay, one frame at a time.
class ReplayReader {
 public:
  ReplayReader() = default;
  explicit ReplayReader(const ReplayData& replay);
  // The next frame; false when all have been read or the records are
  // damaged (error() then says how).
  bool Next(ReplayFrame* frame);
  // Reads every record without unfolding them; false when they are damaged
  // or do not add up to the frame count.
  bool CheckAll();
  uint32_t FramesRead() const { return read_; }
  const char* error() const { return error_; }

 private:
  bool Fail(const char* why);
  // One record at the current position: a full frame, or a run of repeats.
  bool ReadRecord();
  bool GetVarint(int32_t* value);

  const uint8_t* data_ = nullptr;
  size_t position_ = 0;
  size_t end_ = 0;
  uint32_t frames_ = 0;
  uint32_t read_ = 0;
  uint32_t repeats_ = 0;  // frames of last_ still to deliver
  bool haveLast_ = false;
  ReplayFrame last_ = {};
  char error_[96] = {};
};
