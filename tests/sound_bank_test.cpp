// The built-in sound bank: every image in the layout the loader expects, the
// offset table that finds them, and effects that start and end in silence.
#include <mikmod.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "settings/settings.h"
#include "sound_test_helpers.h"

namespace {

// Reads four bytes, lowest first. The top byte is widened to unsigned before the shift, since 0x80
// or more moved up 24 bits does not fit a signed int.
uint32_t U32At(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint32_t U16At(const uint8_t* p) {
  return p[0] | p[1] << 8;
}

// The length is given because a RIFF tag has no terminating zero.
std::string TagAt(const uint8_t* p) {
  return std::string(reinterpret_cast<const char*>(p), 4);
}

// RIFF chunks take an even number of bytes, so 101 samples occupy 102, while the chunk's length
// field still says 101.
uint32_t PaddedLength(int id) {
  return static_cast<uint32_t>(EffectLength[id] + (EffectLength[id] & 1));
}

}  // namespace

TEST(SoundBankTest, EveryImageIsAnEightBitMonoWaveOfItsLength) {
  for (int id = 0; id < SoundCount; ++id) {
    SCOPED_TRACE("sound " + std::to_string(id));
    const uint8_t* image = EffectImage(id);
    EXPECT_EQ(TagAt(image), "RIFF");
    // The RIFF length leaves out its own eight bytes, the tag and the length field.
    EXPECT_EQ(U32At(image + 4), EffectImageLength(id) - 8);
    EXPECT_EQ(TagAt(image + 8), "WAVE");
    EXPECT_EQ(TagAt(image + 12), "fmt ");
    EXPECT_EQ(U32At(image + 16), 16u);
    EXPECT_EQ(U16At(image + 20), 1u);  // PCM
    EXPECT_EQ(U16At(image + 22), 1u);  // mono
    EXPECT_EQ(U32At(image + 24), 11025u);
    EXPECT_EQ(U32At(image + 28), 11025u);
    EXPECT_EQ(U16At(image + 32), 1u);
    EXPECT_EQ(U16At(image + 34), 8u);
    EXPECT_EQ(TagAt(image + 36), "data");
    EXPECT_EQ(U32At(image + 40), static_cast<uint32_t>(EffectLength[id]));
    if (EffectLength[id] & 1) {
      EXPECT_EQ(image[44 + EffectLength[id]], 0) << "pad byte";
    }
    // Only sound 5 carries anything after its data.
    EXPECT_EQ(EffectImageLength(id), 44 + PaddedLength(id) + (id == 5 ? 24u : 0u));
  }
}

// Walks the bank by the lengths stored in the images themselves, so the table is checked without
// relying on EffectLength. The table has one entry more than there are sounds; the last one marks
// the end of the bank.
TEST(SoundBankTest, OffsetTableFindsTheImagesOneAfterAnother) {
  EXPECT_EQ(SoundBankOffsets[0], 0u);
  uint32_t end = 0;
  for (int id = 0; id < SoundCount; ++id) {
    EXPECT_EQ(SoundBankOffsets[id], end) << "sound " << id;
    end += U32At(SoundBank + end + 4) + 8;  // each image's own RIFF length
  }
  EXPECT_EQ(SoundBankOffsets[SoundCount], end);
}

TEST(SoundBankTest, SoundFiveEndsWithACueAndAListChunk) {
  // Two chunks of 12 bytes follow the padded samples, each an 8-byte header and a 4-byte body: the
  // second starts at 12 and the image ends at 24.
  const uint8_t* after = EffectImage(5) + 44 + PaddedLength(5);
  EXPECT_EQ(TagAt(after), "cue ");
  EXPECT_EQ(U32At(after + 4), 4u);
  EXPECT_EQ(TagAt(after + 12), "LIST");
  EXPECT_EQ(U32At(after + 16), 4u);
  EXPECT_EQ(after + 24, EffectImage(5) + EffectImageLength(5));
}

// Each effect rises out of silence and falls back into it: no click at
// either end.
TEST(SoundBankTest, EffectsStartAndEndInSilence) {
  for (int id = 0; id < SoundCount; ++id) {
    SCOPED_TRACE("sound " + std::to_string(id));
    const uint8_t* s = EffectSamples(id);
    const int32_t n = EffectLength[id];
    // Silence is 128 in unsigned 8-bit samples, so the first and last may lie between 126 and 130.
    EXPECT_LE(std::abs(s[0] - 128), 2);
    EXPECT_LE(std::abs(s[n - 1] - 128), 2);
  }
}

TEST_F(SoundTest, AllNineteenLoadThroughTheBankReader) {
  EXPECT_EQ(SoundUnavailable, 0);
  EXPECT_EQ(SaveRecord.soundOn, 1);
  for (int id = 0; id < SoundCount; ++id) {
    SCOPED_TRACE("sound " + std::to_string(id));
    // Stops the test here on a null sample, which the lines below would dereference.
    ASSERT_NE(SoundSamples[id], nullptr);
    // Counts the samples without the pad byte.
    EXPECT_EQ(SoundSamples[id]->length, static_cast<ULONG>(EffectLength[id]));
    EXPECT_EQ(SoundSamples[id]->speed, 11025u);
    EXPECT_EQ(SoundSamples[id]->inflags & (SF_16BITS | SF_STEREO | SF_SIGNED), 0) << "read as 8-bit unsigned mono";
  }
}
