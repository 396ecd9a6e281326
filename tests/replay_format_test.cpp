// The replay file: what goes in comes out frame for frame, runs of equal
// frames stay small, and a file that is damaged, foreign or of another
// version is refused with its reason.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/replay_format.h"
#include "replay_bytes.h"
#include "test_support.h"

namespace {

// Keys past the given ones stay 0 from the empty initialiser. The list must hold at most
// ReplayMostKeyQueries values, each a key result of two bits, 0 to 3.
ReplayFrame Frame(std::vector<uint8_t> keys, PenState pen = {}, uint8_t quit = 0) {
  ReplayFrame frame = {};
  frame.keyQueries = static_cast<uint8_t>(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) frame.keys[i] = keys[i];
  frame.pen = pen;
  frame.quit = quit;
  return frame;
}

ReplayStart Start() {
  ReplayStart start = {};
  // The step of 7 gives neighbouring bytes different values (1, 8, 15 and so on, wrapping at 256),
  // so settings that come back shifted or swapped fail the comparison.
  for (size_t i = 0; i < ReplaySettingsBytes; ++i) start.settings[i] = static_cast<uint8_t>(i * 7 + 1);
  start.flags = ReplaySoundUnavailable;
  return start;
}

std::vector<uint8_t> Encode(const std::vector<ReplayFrame>& frames, const ReplayStart& start = Start()) {
  return EncodedReplay(start, frames);
}

// Parses the whole file first, then takes frames from the reader until Next gives none. The
// caller's replay is filled on the way, for checks of the start and the frame count. The parse is
// an EXPECT because GoogleTest's ASSERT macros work only in functions that return void.
std::vector<ReplayFrame> Decode(const std::vector<uint8_t>& bytes, ReplayData* replay) {
  char error[256] = "";
  EXPECT_TRUE(ParseReplay(bytes, replay, error, sizeof error)) << error;
  std::vector<ReplayFrame> frames;
  ReplayReader reader(*replay);
  ReplayFrame frame;
  while (reader.Next(&frame)) frames.push_back(frame);
  return frames;
}

// A file of the given frame records (raw bytes after the header) and count.
std::vector<uint8_t> Crafted(const std::vector<uint8_t>& records, uint32_t count) {
  // Starts from a real header: cutting the frameless file to ReplayHeaderBytes drops its trailer,
  // which is rebuilt below behind the raw records, with the count's low byte first.
  std::vector<uint8_t> bytes = Encode({});
  bytes.resize(ReplayHeaderBytes);
  bytes.insert(bytes.end(), records.begin(), records.end());
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(count >> (8 * i)));
  // Room for the checksum. Resealed overwrites the last four bytes, which without these zeros
  // would be the frame count.
  bytes.insert(bytes.end(), 4, 0);
  return Resealed(bytes);
}

}  // namespace

TEST(ReplayFormat, FramesComeBackAsTheyWentIn) {
  // Coordinates on both sides of the signed 16-bit range: negative ones, and 65509, which is above
  // 32767 and must not come back as -27.
  const PenState touch = {-3, -26, 239, 65509, 1};
  std::vector<ReplayFrame> frames = {
      Frame({0, 0, 0, 0, 0, 0, 0, 0}),
      Frame({3, 0, 0, 0, 0, 2, 0, 1}),           // a button pressed, Right held, Left tapped between queries
      Frame({3, 0, 0, 0, 0, 2, 0, 1}, touch),    // the same keys, the pen down
      Frame({}, touch),                          // a frame without key queries
      Frame({1, 2, 3, 0, 1}, {-3, -26, 5, 6, 0}),  // another count; the pen lifted after a move
  };
  // Passing the vector's own last element is allowed even when push_back has to reallocate.
  for (int i = 0; i < 300; ++i) frames.push_back(frames.back());  // more than one run of repeats
  std::vector<uint8_t> many(ReplayMostKeyQueries, 2);
  frames.push_back(Frame(many));
  frames.push_back(Frame({0, 0, 0, 0, 0, 0, 0, 0}, {}, 1));  // the last, with the quit

  ReplayData replay;
  const std::vector<ReplayFrame> decoded = Decode(Encode(frames), &replay);
  // Must stop the test on a mismatch, since the loop below indexes decoded by the positions of
  // frames.
  ASSERT_EQ(decoded.size(), frames.size());
  EXPECT_EQ(replay.frames, frames.size());
  for (size_t i = 0; i < frames.size(); ++i) EXPECT_TRUE(SameFrame(decoded[i], frames[i])) << "frame " << i;
  EXPECT_EQ(std::memcmp(replay.start.settings, Start().settings, ReplaySettingsBytes), 0);
  EXPECT_EQ(replay.start.flags, ReplaySoundUnavailable);
}

TEST(ReplayFormat, KeyResultsKeepBothBits) {
  for (const uint16_t result : {0x0000, 0x0001, 0x8000, 0x8001}) {
    // 0x8000 and 0x8001 are negative as a SHORT. The cast back to uint16_t keeps the sign from
    // being extended, which would make -32768 differ from 32768.
    EXPECT_EQ(static_cast<uint16_t>(KeyResultOf(KeyBitsOf(static_cast<SHORT>(result)))), result);
  }
}

TEST(ReplayFormat, AnIdleHourTakesAFewHundredBytes) {
  // About an hour of the title screen at the default frame delay.
  const std::vector<ReplayFrame> frames(90000, Frame({0, 0, 0, 0, 0, 0, 0, 0}));
  const std::vector<uint8_t> bytes = Encode(frames);
  // 90000 frames in fewer than 720 bytes is over 125 frames to a byte, so the bound holds only
  // while long runs of equal frames share their repeat bytes.
  EXPECT_LT(bytes.size(), ReplayHeaderBytes + ReplayTrailerBytes + 720);
  ReplayData replay;
  EXPECT_EQ(Decode(bytes, &replay).size(), frames.size());
}

TEST(ReplayFormat, ADamagedForeignOrNewerFileIsRefusedWithItsReason) {
  const std::vector<uint8_t> good = Encode({Frame({0, 2, 0, 0, 0, 0, 0, 0}, {10, 20, 30, 40, 1}), Frame({0, 0})});
  // Changes one byte of the good file. With seal the checksum is made to match again, so that the
  // parser gets past it to the field under test; without seal the bad checksum itself can be the
  // reason.
  auto changed = [&](size_t at, uint8_t value, bool seal) {
    std::vector<uint8_t> bytes = good;
    bytes[at] = value;
    return seal ? Resealed(bytes) : bytes;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  // In a crafted record, the first byte's top bit begins a new frame; 0x04 announces a key count,
  // 0x08 key bits, 0x10 a pen position and 0x20 a move. Each query takes two key bits, so with one
  // query the byte 0x04 sets a bit outside its pair, and eight queries need two bytes. Numbers
  // take seven bits a byte, low group first, the top bit meaning more follows, and their lowest
  // bit carries the sign: 80 80 08 is 131072, which stands for 65536, one past the pen's limit.
  const std::vector<Case> cases = {
      {"empty", {}, "not a tavoni replay"},
      {"a text file", {'h', 'e', 'l', 'l', 'o', '\n', 'w', 'o', 'r', 'l', 'd', '\n'}, "not a tavoni replay"},
      {"line ends converted", changed(4, '\n', false), "not a tavoni replay"},
      {"only the magic", std::vector<uint8_t>(good.begin(), good.begin() + 8), "cut short"},
      {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 1), "checksum"},
      {"one bit flipped", changed(ReplayHeaderBytes + 2, good[ReplayHeaderBytes + 2] ^ 0x10, false), "checksum"},
      {"a newer version", changed(8, 3, true), "format version 3"},
      {"an unknown flag", changed(10, 0x81, true), "options this build does not know"},
      {"more frames counted", changed(good.size() - 8, 3, true), "fewer frames than the frame count"},
      {"fewer frames counted", changed(good.size() - 8, 1, true), "more frames than the frame count"},
      {"a repeat first", Crafted({0x00}, 1), "repeat before the first frame"},
      {"a reserved bit", Crafted({0xC0}, 1), "reserved bit"},
      {"unused key bits", Crafted({0x8C, 1, 0x04}, 1), "unused key bits"},
      {"key bits without queries", Crafted({0x88}, 1), "without key queries"},
      {"a position too long", Crafted({0x90, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01, 0x00}, 1), "too long"},
      {"a position too large", Crafted({0x90, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x00}, 1), "too large"},
      {"a position cut off", Crafted({0x90, 0x80}, 1), "past the end"},
      // The trailer's first byte (the frame count's low byte, 1 here) ends
      // a varint: the frames must not borrow it.
      {"the last position cut short", Crafted({0x90, 0x00, 0x80}, 1), "a position runs past the end"},
      {"the last move cut short", Crafted({0xA0, 0x02, 0x80}, 1), "a position runs past the end"},
      {"a key count past the end", Crafted({0x84}, 1), "a key count runs past the end"},
      {"key bits one byte short", Crafted({0x8C, 8, 0x00}, 1), "the key bits run past the end"},
      {"a position's fifth byte over 32 bits", Crafted({0x90, 0x80, 0x80, 0x80, 0x80, 0x10, 0x00}, 1), "too large"},
      {"a pen beyond 16 bits", Crafted({0x90, 0x80, 0x80, 0x08, 0x00}, 1), "outside -32768..65535"},
  };
  for (const Case& c : cases) {
    ReplayData replay;
    // Cleared for each case, so a reason left from the case before cannot satisfy the search.
    char error[256] = "";
    EXPECT_FALSE(ParseReplay(c.bytes, &replay, error, sizeof error)) << c.what;
    EXPECT_NE(std::strstr(error, c.reason), nullptr) << c.what << ": " << error;
  }
}

// A ranked session's file names its ticket after the settings; a session
// of its own stays a version 1 file, byte for byte as before.
TEST(ReplayFormat, ARankedReplayKeepsItsTicketAndAnUnrankedOneStaysVersion1) {
  const std::vector<ReplayFrame> frames = {Frame({0, 2, 0, 0}, {5, 6, 7, 8, 1}), Frame({0, 0, 0, 0})};
  ReplayStart ranked = Start();
  ranked.ranked = true;
  ASSERT_TRUE(ParseReplayTicket("00112233445566778899aabbccddeeff:1048576", &ranked.ticket));
  const std::vector<uint8_t> unrankedBytes = Encode(frames);
  const std::vector<uint8_t> rankedBytes = Encode(frames, ranked);
  EXPECT_EQ(unrankedBytes[8], 1);
  EXPECT_EQ(rankedBytes[8], 2);
  // The ticket adds its id and four bytes of draws, and nothing else in the file may grow.
  EXPECT_EQ(rankedBytes.size(), unrankedBytes.size() + ReplayTicketIdBytes + 4);

  ReplayData unranked;
  Decode(unrankedBytes, &unranked);
  EXPECT_FALSE(unranked.start.ranked);
  ReplayData replay;
  const std::vector<ReplayFrame> back = Decode(rankedBytes, &replay);
  ASSERT_EQ(back.size(), frames.size());
  for (size_t i = 0; i < frames.size(); ++i) EXPECT_TRUE(SameFrame(back[i], frames[i])) << i;
  EXPECT_TRUE(replay.start.ranked);
  EXPECT_EQ(ReplayTicketIdText(replay.start.ticket), "00112233445566778899aabbccddeeff");
  EXPECT_EQ(replay.start.ticket.draws, 1048576u);
  EXPECT_EQ(std::memcmp(replay.start.settings, ranked.settings, ReplaySettingsBytes), 0);

  // More draws than a ticket can give is damage, as is a ranked file cut
  // inside its ticket.
  std::vector<uint8_t> tooMany = rankedBytes;
  // The draws follow the id, low byte first: 1048576 is 00 00 10 00, and a 1 in the first byte
  // makes it 1048577. The file is sealed again so that the bound is the reason, not the checksum.
  tooMany[ReplayHeaderBytes + ReplayTicketIdBytes] = 1;  // 2^20 + 1
  char error[256] = "";
  EXPECT_FALSE(ParseReplay(Resealed(tooMany), &replay, error, sizeof error));
  EXPECT_NE(std::strstr(error, "2^20"), nullptr) << error;
  // Leaves room for a header, a trailer and only four bytes between them, fewer than the id and
  // draws need. The length alone would do for a version 1 file, so the refusal has to come from
  // the ticket's own size.
  std::vector<uint8_t> cut(rankedBytes.begin(), rankedBytes.begin() + ReplayHeaderBytes + ReplayTrailerBytes + 4);
  cut[8] = 2;
  EXPECT_FALSE(ParseReplay(Resealed(cut), &replay, error, sizeof error));
  EXPECT_NE(std::strstr(error, "cut short"), nullptr) << error;
}

TEST(ReplayFormat, ATicketIsItsIdAndKWithinTheirBounds) {
  struct Case {
    const char* text;
    const char* id;  // as written back; nullptr: refused
    uint32_t draws;
  };
  // Capital hex digits are accepted but written back small. The draws may be 0 to 1048576
  // inclusive; the refused texts include one draw too many, a number beyond 32 bits, an id of 31
  // digits, a letter that is not hex, a sign, and a character after the number.
  const std::vector<Case> cases = {
      {"0123456789abcdefABCDEF0123456789:0", "0123456789abcdefabcdef0123456789", 0},
      {"ffffffffffffffffffffffffffffffff:1048576", "ffffffffffffffffffffffffffffffff", 1048576},
      {"0123456789abcdef0123456789abcdef:1048577", nullptr, 0},
      {"0123456789abcdef0123456789abcdef:99999999999", nullptr, 0},
      {"0123456789abcdef0123456789abcdef:", nullptr, 0},
      {"0123456789abcdef0123456789abcdef", nullptr, 0},
      {"0123456789abcdef0123456789abcde:5", nullptr, 0},
      {"0123456789abcdef0123456789abcdeg:5", nullptr, 0},
      {"0123456789abcdef0123456789abcdef:-5", nullptr, 0},
      {"0123456789abcdef0123456789abcdef:5x", nullptr, 0},
  };
  for (const Case& c : cases) {
    ReplayTicket ticket = {};
    ASSERT_EQ(ParseReplayTicket(c.text, &ticket), c.id != nullptr) << c.text;
    // A refused text leaves no ticket to compare.
    if (!c.id) continue;
    EXPECT_EQ(ReplayTicketIdText(ticket), c.id);
    EXPECT_EQ(ticket.draws, c.draws) << c.text;
  }
}

// The records' bounds, from the other side: what fills a frame's bytes to
// their very end, or reaches a bound exactly, is read whole.
TEST(ReplayFormat, RecordsThatReachTheirBoundsExactlyAreRead) {
  std::vector<uint8_t> everyQuery = {0x8C, ReplayMostKeyQueries};
  // Four queries fit a byte, and 0x55 is the result 1 four times. The loop stops one byte short of
  // the rounded-up length, because the last byte is only partly filled: 0x15 is three 1s with the
  // unused top pair clear, as the parser demands.
  for (int i = 0; i < (ReplayMostKeyQueries + 3) / 4 - 1; ++i) everyQuery.push_back(0x55);
  everyQuery.push_back(0x15);  // the last byte holds three queries
  // Worked through: FE FF 07 is 131070, even, so half of it, 65535; FF FF 03 is 65535, odd, so
  // -32768. FE FF FF FF 0F is 4294967294, giving 2147483647, the largest value the number itself
  // can hold. A number may also be padded, as 80 80 80 80 00 is still 0. Where a case has no
  // position, the pen is expected at 0.
  const struct {
    const char* what;
    std::vector<uint8_t> records;
    int keyQueries;
    uint8_t firstKey;
    int32_t downX;
    int32_t downY;
  } cases[] = {
      {"a key count as the frames' last byte", {0x84, 3}, 3, 0, 0, 0},
      {"key bits to the frames' last byte", {0x8C, 4, 0x82}, 4, 2, 0, 0},
      {"the most key queries", everyQuery, ReplayMostKeyQueries, 1, 0, 0},
      {"a position in five bytes", {0x90, 0x80, 0x80, 0x80, 0x80, 0x00, 0x02}, 0, 0, 0, 1},
      {"a position of 32 bits", {0x90, 0xFE, 0xFF, 0xFF, 0xFF, 0x0F, 0x00}, 0, 0, 2147483647, 0},
      {"the pen's bounds", {0x90, 0xFE, 0xFF, 0x07, 0xFF, 0xFF, 0x03}, 0, 0, 65535, -32768},
  };
  for (const auto& c : cases) {
    ReplayData replay;
    char error[256] = "";
    const bool read = ParseReplay(Crafted(c.records, 1), &replay, error, sizeof error);
    // A downX over the pen's limit marks the one case that must fail. The word "outside" shows
    // that the number was decoded and then refused by range, not as too long or too large.
    if (c.downX > ReplayHighestPenCoordinate) {
      // Read whole as a number, refused only as a pen position.
      EXPECT_FALSE(read) << c.what;
      EXPECT_NE(std::strstr(error, "outside"), nullptr) << c.what << ": " << error;
      continue;
    }
    ASSERT_TRUE(read) << c.what << ": " << error;
    ReplayReader reader(replay);
    ReplayFrame frame;
    ASSERT_TRUE(reader.Next(&frame)) << c.what;
    EXPECT_EQ(frame.keyQueries, c.keyQueries) << c.what;
    if (c.keyQueries > 0) {
      EXPECT_EQ(frame.keys[0], c.firstKey) << c.what;
      // The first and last queries sit at opposite ends of the key bits: 0x82 holds 2 in its
      // lowest pair and in its highest. Checking both catches a reader that loses its place on the
      // way.
      EXPECT_EQ(frame.keys[c.keyQueries - 1], c.firstKey) << c.what;
    }
    EXPECT_EQ(frame.pen.downX, c.downX) << c.what;
    EXPECT_EQ(frame.pen.downY, c.downY) << c.what;
    // One record was counted, so a second frame here would mean the reader ran on into the
    // trailer.
    EXPECT_FALSE(reader.Next(&frame)) << c.what;
  }
}

TEST(ReplayFormat, AMissingFileIsNamedAsSuch) {
  ReplayData replay;
  char error[256] = "";
  EXPECT_FALSE(ReadReplayFile("/nonexistent/x.tvr", &replay, error, sizeof error));
  // The wording is the system's own for a missing file, so the error must pass on why opening
  // failed.
  EXPECT_NE(std::strstr(error, "No such file"), nullptr) << error;
}
