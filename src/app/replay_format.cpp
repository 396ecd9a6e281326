/*
 * Turns a session's input into a compact file and back. ReplayWriter takes WriteHeader, then
 * WriteFrame for each frame, then Finish, which adds the frame count and the checksum. ParseReplay
 * checks a whole file and fills a ReplayData, from which a ReplayReader gives the frames one by
 * one. A record holds mostly what differs from the frame before, so writer and reader both keep
 * the last frame and must treat the tags alike. The reader points into the ReplayData's bytes,
 * which must outlive it unchanged.
 */
#include "app/replay_format.h"

#include <cerrno>
#include <cstring>

#include "system/little_endian.h"
#include "system/safe_files.h"

namespace {

// Tag bytes of the frame records.
constexpr uint8_t FullFrame = 0x80;       // below it: a run of repeats
// Added to FullFrame; the fields they announce follow the tag in the order count, key bits, down
// position, moved position. With no key set and the key count unchanged, a held pen that only
// moved gives 0x80 | 0x02 | 0x20 = 0xA2.
constexpr uint8_t TagQuit = 0x01;
constexpr uint8_t TagPenIsDown = 0x02;
constexpr uint8_t TagKeyCount = 0x04;     // a count byte follows
constexpr uint8_t TagKeyBits = 0x08;      // the key bits follow
constexpr uint8_t TagPenDownAt = 0x10;    // downX, downY follow
constexpr uint8_t TagPenMovedTo = 0x20;   // moveX, moveY follow
constexpr uint8_t TagReserved = 0x40;
constexpr uint32_t LongestRepeat = 128;

struct CrcTable {
  uint32_t entries[256];
};

// Builds the table of the common reflected CRC-32 while compiling. For n = 0x80, seven shifts
// leave 1 and the eighth gives 0xEDB88320.
constexpr CrcTable MakeCrcTable() {
  CrcTable table = {};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table.entries[n] = c;
  }
  return table;
}

constexpr CrcTable Crc32Table = MakeCrcTable();

// Each query takes two bits, so four share a byte, rounded up: 5 queries need 2 bytes.
int KeyBitBytes(int queries) {
  return (queries + 3) / 4;
}

bool Refuse(char* error, size_t errorSize, const char* why) {
  std::snprintf(error, errorSize, "%s", why);
  return false;
}

}  // namespace

// Only the first keyQueries entries of keys count; what lies behind them may differ.
bool SameFrame(const ReplayFrame& a, const ReplayFrame& b) {
  return a.keyQueries == b.keyQueries && std::memcmp(a.keys, b.keys, a.keyQueries) == 0 &&
         a.pen.downX == b.pen.downX && a.pen.downY == b.pen.downY && a.pen.moveX == b.pen.moveX &&
         a.pen.moveY == b.pen.moveY && a.pen.isDown == b.pen.isDown && a.quit == b.quit;
}

// Keeps only the lowest and the highest bit of the result, as bits 0 and 1: 0x8001 becomes 3.
// KeyResultOf turns that back into 0x8001.
uint8_t KeyBitsOf(SHORT result) {
  const uint16_t bits = static_cast<uint16_t>(result);
  return static_cast<uint8_t>((bits & 0x0001 ? 1 : 0) | (bits & 0x8000 ? 2 : 0));
}

SHORT KeyResultOf(uint8_t bits) {
  return static_cast<SHORT>((bits & 1 ? 0x0001 : 0) | (bits & 2 ? 0x8000 : 0));
}

// Inverting on the way in and out lets a sum be continued: start with 0 and pass the last result
// back in, as ReplayWriter::Put does, and the pieces give the same value as one call over them
// all.
uint32_t Crc32(uint32_t crc, const uint8_t* bytes, size_t length) {
  crc = ~crc;
  for (size_t i = 0; i < length; ++i) crc = Crc32Table.entries[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

namespace {

constexpr char HexDigits[] = "0123456789abcdef";

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The id's 32 digits at text; false unless all are hexadecimal.
bool ReadTicketId(const char* text, uint8_t* id) {
  for (size_t i = 0; i < 2 * ReplayTicketIdBytes; ++i) {
    const int digit = HexDigit(text[i]);
    if (digit < 0) return false;
    // The first digit of a pair sets the whole byte and the second fills its low half: "a7" gives
    // 0xA0, then 0xA7.
    id[i / 2] = static_cast<uint8_t>(i % 2 ? (id[i / 2] | digit) : digit << 4);
  }
  return true;
}

}  // namespace

bool ParseReplayTicketId(const char* text, ReplayTicket* ticket) {
  // The digits go straight into the ticket, so a bad one can leave the id partly changed; draws is
  // not touched.
  return std::strlen(text) == 2 * ReplayTicketIdBytes && ReadTicketId(text, ticket->id);
}

// Reads the id's digits, a colon and a decimal number of draws. The work is done on a copy, so the
// caller's ticket changes only on success.
bool ParseReplayTicket(const char* text, ReplayTicket* ticket) {
  ReplayTicket parsed = {};
  if (std::strlen(text) < 2 * ReplayTicketIdBytes + 2 || text[2 * ReplayTicketIdBytes] != ':') return false;
  if (!ReadTicketId(text, parsed.id)) return false;
  const char* draws = text + 2 * ReplayTicketIdBytes + 1;
  if (!draws[0]) return false;
  uint32_t value = 0;
  for (const char* c = draws; *c; ++c) {
    // At most 8 digits are taken, so value stays below 100000000 and cannot overflow before the
    // limit is checked.
    if (*c < '0' || *c > '9' || c - draws >= 8) return false;
    value = value * 10 + static_cast<uint32_t>(*c - '0');
  }
  if (value > ReplayMostTicketDraws) return false;
  parsed.draws = value;
  *ticket = parsed;
  return true;
}

std::string ReplayTicketIdText(const ReplayTicket& ticket) {
  std::string text;
  for (const uint8_t byte : ticket.id) {
    text += HexDigits[byte >> 4];
    text += HexDigits[byte & 15];
  }
  return text;
}

// ---- Writing -------------------------------------------------------------

void ReplayWriter::Put(const uint8_t* bytes, size_t length) {
  // Every byte the checksum must cover has to pass through here. A failed write is remembered
  // until Finish reports it.
  crc_ = Crc32(crc_, bytes, length);
  if (std::fwrite(bytes, 1, length, out_) != length) failed_ = true;
}

void ReplayWriter::PutVarint(int32_t value) {
  // Zigzag, so that small negative values stay short, then 7 bits a byte.
  uint32_t rest = (static_cast<uint32_t>(value) << 1) ^ static_cast<uint32_t>(value >> 31);
  // Five bytes of 7 bits hold any 32-bit value. 100 becomes 200 by zigzag and is written as 0xC8
  // 0x01; -1 becomes 1 and takes one byte.
  uint8_t bytes[5];
  size_t length = 0;
  do {
    bytes[length] = static_cast<uint8_t>(rest & 0x7F);
    rest >>= 7;
    if (rest) bytes[length] |= 0x80;
    ++length;
  } while (rest);
  Put(bytes, length);
}

void ReplayWriter::WriteHeader(const ReplayStart& start) {
  uint8_t header[ReplayRankedHeaderBytes];
  std::memcpy(header, ReplayMagic, sizeof ReplayMagic);
  // The version alone tells the reader whether a ticket follows the settings.
  PutLittle16(header + 8, start.ranked ? ReplayRankedVersion : ReplayVersion);
  PutLittle16(header + 10, start.flags);
  std::memcpy(header + 12, start.settings, ReplaySettingsBytes);
  if (!start.ranked) {
    Put(header, ReplayHeaderBytes);
    return;
  }
  std::memcpy(header + ReplayHeaderBytes, start.ticket.id, ReplayTicketIdBytes);
  PutLittle32(header + ReplayHeaderBytes + ReplayTicketIdBytes, start.ticket.draws);
  Put(header, ReplayRankedHeaderBytes);
}

// Must run before a new full record or the trailer, or the repeats would land after the wrong
// frame. 300 repeats become the tags 127, 127 and 43, for 128, 128 and 44 frames.
void ReplayWriter::FlushRepeats() {
  while (repeats_ > 0) {
    const uint32_t run = repeats_ > LongestRepeat ? LongestRepeat : repeats_;
    const uint8_t tag = static_cast<uint8_t>(run - 1);
    Put(&tag, 1);
    repeats_ -= run;
  }
}

void ReplayWriter::WriteFrame(const ReplayFrame& frame) {
  ++frames_;
  if (haveLast_ && SameFrame(frame, last_)) {
    ++repeats_;
    return;
  }
  FlushRepeats();

  const PenState& before = last_.pen;
  uint8_t tag = FullFrame;
  if (frame.quit) tag |= TagQuit;
  if (frame.pen.isDown) tag |= TagPenIsDown;
  if (frame.keyQueries != last_.keyQueries) tag |= TagKeyCount;
  bool anyKey = false;
  // Keys are not stored as differences: with no bit set the field is left out, and the reader
  // takes all keys as 0.
  for (int i = 0; i < frame.keyQueries; ++i) anyKey = anyKey || frame.keys[i] != 0;
  if (anyKey) tag |= TagKeyBits;
  if (frame.pen.downX != before.downX || frame.pen.downY != before.downY) tag |= TagPenDownAt;
  if (frame.pen.moveX != before.moveX || frame.pen.moveY != before.moveY) tag |= TagPenMovedTo;
  Put(&tag, 1);

  if (tag & TagKeyCount) Put(&frame.keyQueries, 1);
  if (tag & TagKeyBits) {
    uint8_t bits[(ReplayMostKeyQueries + 3) / 4] = {};
    // The first query takes the lowest two bits: the keys 1, 2, 3 give 1 + 8 + 48 = 0x39.
    for (int i = 0; i < frame.keyQueries; ++i) bits[i / 4] |= static_cast<uint8_t>((frame.keys[i] & 3) << (2 * (i % 4)));
    Put(bits, static_cast<size_t>(KeyBitBytes(frame.keyQueries)));
  }
  if (tag & TagPenDownAt) {
    PutVarint(frame.pen.downX);
    PutVarint(frame.pen.downY);
  }
  if (tag & TagPenMovedTo) {
    PutVarint(frame.pen.moveX);
    PutVarint(frame.pen.moveY);
  }
  last_ = frame;
  haveLast_ = true;
}

bool ReplayWriter::Finish() {
  FlushRepeats();
  uint8_t count[4];
  PutLittle32(count, frames_);
  // The count is part of what the checksum covers; the checksum itself is written past Put, since
  // it cannot cover itself.
  Put(count, sizeof count);
  uint8_t crc[4];
  PutLittle32(crc, crc_);
  if (std::fwrite(crc, 1, sizeof crc, out_) != sizeof crc) failed_ = true;
  // Buffered bytes may fail only now, so the flush comes before the verdict. The file is left
  // open.
  if (std::fflush(out_) != 0) failed_ = true;
  return !failed_;
}

// ---- Reading -------------------------------------------------------------

ReplayReader::ReplayReader(const ReplayData& replay)
    : data_(replay.bytes.data()),
      position_(replay.headerBytes),
      end_(replay.bytes.size() - ReplayTrailerBytes),
      frames_(replay.frames) {}

// The position counts from the start of the file and is the next byte to be read, so it may lie
// just past the byte at fault.
bool ReplayReader::Fail(const char* why) {
  std::snprintf(error_, sizeof error_, "%s (at byte %zu)", why, position_);
  return false;
}

bool ReplayReader::GetVarint(int32_t* value) {
  uint32_t raw = 0;
  for (int shift = 0; shift < 35; shift += 7) {
    if (position_ >= end_) return Fail("a position runs past the end of the frames");
    const uint8_t byte = data_[position_++];
    // The fifth byte has room for only the top 4 of 32 bits. If it also asks for a sixth byte, the
    // loop ends and the value is refused as too long.
    if (shift == 28 && (byte & 0x70)) return Fail("a position is too large");
    raw |= static_cast<uint32_t>(byte & 0x7F) << shift;
    if (!(byte & 0x80)) {
      *value = static_cast<int32_t>((raw >> 1) ^ (0u - (raw & 1)));
      return true;
    }
  }
  return Fail("a position is too long");
}

// The caller makes sure that position_ is before end_. On success repeats_ holds how many frames
// the record stands for: tag + 1 for a run, 1 for a full frame.
bool ReplayReader::ReadRecord() {
  const uint8_t tag = data_[position_++];
  if (tag < FullFrame) {
    if (!haveLast_) return Fail("a repeat before the first frame");
    repeats_ = tag + 1u;
    return true;
  }
  if (tag & TagReserved) return Fail("a frame uses a reserved bit");

  // Starting from the last frame keeps the key count and pen positions the tag does not mention.
  // last_ is replaced only when the whole record has proved good.
  ReplayFrame next = last_;
  next.quit = tag & TagQuit ? 1 : 0;
  next.pen.isDown = tag & TagPenIsDown ? 1 : 0;
  if (tag & TagKeyCount) {
    if (position_ >= end_) return Fail("a key count runs past the end of the frames");
    next.keyQueries = data_[position_++];
  }
  std::memset(next.keys, 0, sizeof next.keys);
  if (tag & TagKeyBits) {
    const int bytes = KeyBitBytes(next.keyQueries);
    if (bytes == 0) return Fail("key bits for a frame without key queries");
    if (end_ - position_ < static_cast<size_t>(bytes)) return Fail("the key bits run past the end of the frames");
    for (int i = 0; i < next.keyQueries; ++i) next.keys[i] = (data_[position_ + i / 4] >> (2 * (i % 4))) & 3;
    const int used = next.keyQueries % 4;
    // With 5 queries the second byte uses two bits, and its other six must be 0.
    if (used != 0 && (data_[position_ + bytes - 1] >> (2 * used)) != 0) return Fail("unused key bits are set");
    position_ += static_cast<size_t>(bytes);
  }
  if ((tag & TagPenDownAt) && (!GetVarint(&next.pen.downX) || !GetVarint(&next.pen.downY))) return false;
  if ((tag & TagPenMovedTo) && (!GetVarint(&next.pen.moveX) || !GetVarint(&next.pen.moveY))) return false;
  for (const int32_t coordinate : {next.pen.downX, next.pen.downY, next.pen.moveX, next.pen.moveY}) {
    if (coordinate < ReplayLowestPenCoordinate || coordinate > ReplayHighestPenCoordinate) {
      return Fail("a pen position lies outside -32768..65535");
    }
  }

  last_ = next;
  haveLast_ = true;
  repeats_ = 1;
  return true;
}

// False means either the regular end or a failure; only a failure sets the error text.
bool ReplayReader::Next(ReplayFrame* frame) {
  if (read_ == frames_) return false;
  if (repeats_ == 0) {
    if (position_ >= end_) return Fail("the frames end before the frame count says");
    if (!ReadRecord()) return false;
  }
  --repeats_;
  ++read_;
  *frame = last_;
  return true;
}

// Leaves the position at the end of the records, so playing needs a fresh reader.
bool ReplayReader::CheckAll() {
  // Runs of repeats are counted, not unfolded: a file that claims billions
  // of frames is still checked at once.
  uint64_t frames = 0;
  while (position_ < end_) {
    if (!ReadRecord()) return false;
    frames += repeats_;
    repeats_ = 0;
    if (frames > frames_) return Fail("there are more frames than the frame count says");
  }
  if (frames != frames_) return Fail("there are fewer frames than the frame count says");
  return true;
}

bool ParseReplay(std::vector<uint8_t> bytes, ReplayData* replay, char* error, size_t errorSize) {
  if (bytes.size() < sizeof ReplayMagic || std::memcmp(bytes.data(), ReplayMagic, sizeof ReplayMagic) != 0) {
    return Refuse(error, errorSize, "not a tavoni replay");
  }
  if (bytes.size() < ReplayHeaderBytes + ReplayTrailerBytes) {
    return Refuse(error, errorSize, "damaged: the file is cut short");
  }
  // Looked at before the checksum, so that a file of another format version is named as such and
  // not called damaged.
  const uint16_t version = GetLittle16(bytes.data() + 8);
  if (version != ReplayVersion && version != ReplayRankedVersion) {
    std::snprintf(error, errorSize, "a replay of format version %u; this build plays versions %u and %u", version,
                  ReplayVersion, ReplayRankedVersion);
    return false;
  }
  const bool ranked = version == ReplayRankedVersion;
  const size_t headerBytes = ranked ? ReplayRankedHeaderBytes : ReplayHeaderBytes;
  if (bytes.size() < headerBytes + ReplayTrailerBytes) {
    return Refuse(error, errorSize, "damaged: the file is cut short");
  }
  // The last 4 bytes are the checksum, and the 4 before them the frame count.
  const size_t crcAt = bytes.size() - 4;
  if (Crc32(0, bytes.data(), crcAt) != GetLittle32(bytes.data() + crcAt)) {
    return Refuse(error, errorSize, "damaged: its checksum does not match (cut short or changed)");
  }
  const uint16_t flags = GetLittle16(bytes.data() + 10);
  if (flags & ~ReplayKnownFlags) return Refuse(error, errorSize, "made with options this build does not know");

  const uint8_t* data = bytes.data();
  ReplayStart start = {};
  std::memcpy(start.settings, data + 12, ReplaySettingsBytes);
  start.flags = flags;
  start.ranked = ranked;
  if (ranked) {
    std::memcpy(start.ticket.id, data + ReplayHeaderBytes, ReplayTicketIdBytes);
    start.ticket.draws = GetLittle32(data + ReplayHeaderBytes + ReplayTicketIdBytes);
    if (start.ticket.draws > ReplayMostTicketDraws) {
      return Refuse(error, errorSize, "damaged: its ticket asks for more than 2^20 draws");
    }
  }
  // Up to here a refusal leaves the caller's replay as it was; later ones leave it filled in, so
  // it may be used only when true is returned. From here on bytes is empty and replay->bytes must
  // be read instead.
  replay->bytes = std::move(bytes);
  replay->headerBytes = headerBytes;
  replay->start = start;
  replay->frames = GetLittle32(replay->bytes.data() + crcAt - 4);
  if (replay->frames > ReplayMostFrames) {
    std::snprintf(error, errorSize, "damaged: it claims %u frames, more than the %u a replay may hold",
                  replay->frames, ReplayMostFrames);
    return false;
  }

  // Every frame record is read once now, so that a replay is refused before
  // the game starts rather than in the middle of it.
  ReplayReader reader(*replay);
  if (!reader.CheckAll()) {
    std::snprintf(error, errorSize, "damaged: %s", reader.error());
    return false;
  }
  return true;
}

bool ReadReplayFile(const char* path, ReplayData* replay, char* error, size_t errorSize) {
  // Only a regular file is opened: a pipe would wait for ever.
  std::string text;
  char why[256];
  switch (ReadWholeFile(path, ReplayLargestFile, &text, why, sizeof why)) {
    case WholeFileMissing:
      std::snprintf(error, errorSize, "cannot open it: %s", std::strerror(ENOENT));
      return false;
    case WholeFileTooLarge:
      return Refuse(error, errorSize, "too large to be a replay");
    case WholeFileRefused:
      std::snprintf(error, errorSize, "cannot open it: %s", why);
      return false;
    case WholeFileRead:
      break;
  }
  std::vector<uint8_t> bytes(text.begin(), text.end());
  return ParseReplay(std::move(bytes), replay, error, errorSize);
}
