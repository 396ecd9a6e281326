// The bank reader, as the library's loader calls it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

#include "sound/bank_reader.h"

namespace {

class BankReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 256; ++i) image_.push_back(static_cast<uint8_t>(i));
    PointBankReader(image_.data(), static_cast<uint32_t>(image_.size()));
  }
  static int Seek(long offset, int origin) { return BankReader.Seek(&BankReader, offset, origin); }
  static long Tell() { return BankReader.Tell(&BankReader); }
  static int Get() { return BankReader.Get(&BankReader); }
  static int Eof() { return BankReader.Eof(&BankReader); }
  static int Read(void* to, size_t count) { return BankReader.Read(&BankReader, to, count); }

  std::vector<uint8_t> image_;
};

}  // namespace

TEST_F(BankReaderTest, EofOnlyExactlyAtTheImagesEnd) {
  EXPECT_EQ(Eof(), 0);
  uint8_t bytes[255];
  ASSERT_EQ(Read(bytes, 255), 255);
  EXPECT_EQ(Eof(), 0);  // one byte left
  EXPECT_EQ(Get(), 255);
  EXPECT_EQ(Eof(), 1);
  EXPECT_EQ(Get(), EOF);  // nothing beyond, and the position stays
  EXPECT_EQ(Tell(), 256);
  EXPECT_EQ(Eof(), 1);
  EXPECT_EQ(Seek(-1, SEEK_CUR), 0);
  EXPECT_EQ(Eof(), 0);
}

TEST_F(BankReaderTest, GetDeliversEveryByteUnsigned) {
  for (int i = 0; i < 256; ++i) ASSERT_EQ(Get(), i);
}

TEST_F(BankReaderTest, ReadCopiesInOrderAndCountsWhatItCopied) {
  uint8_t bytes[8] = {};
  EXPECT_EQ(Read(bytes, 0), 0);  // nothing asked, nothing moved
  EXPECT_EQ(Tell(), 0);
  ASSERT_EQ(Seek(200, SEEK_SET), 0);
  EXPECT_EQ(Read(bytes, 8), 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(bytes[i], 200 + i);
  EXPECT_EQ(Tell(), 208);
  EXPECT_EQ(Read(bytes, 0), 0);
  EXPECT_EQ(Tell(), 208);
}

TEST_F(BankReaderTest, SeeksFromTheStartTheCurrentPlaceOrTheEnd) {
  EXPECT_EQ(Seek(10, SEEK_SET), 0);
  EXPECT_EQ(Seek(-4, SEEK_CUR), 0);
  EXPECT_EQ(Tell(), 6);
  EXPECT_EQ(Get(), 6);
  EXPECT_EQ(Seek(0, SEEK_CUR), 0);  // the loader's one seek lands where it is
  EXPECT_EQ(Tell(), 7);
  EXPECT_EQ(Seek(-3, SEEK_END), 0);
  EXPECT_EQ(Get(), 253);
}

// Outside what the loader needs: reads and seeks off the image are refused
// without touching anything beyond it.
TEST_F(BankReaderTest, NothingOutsideTheImageIsEverRead) {
  EXPECT_EQ(Seek(257, SEEK_SET), -1);
  EXPECT_EQ(Seek(-1, SEEK_SET), -1);
  EXPECT_EQ(Seek(1, SEEK_END), -1);
  EXPECT_EQ(Seek(0, 7), -1);
  EXPECT_EQ(Tell(), 0);
  ASSERT_EQ(Seek(250, SEEK_SET), 0);
  uint8_t bytes[10];
  std::fill(std::begin(bytes), std::end(bytes), 0xAA);
  EXPECT_EQ(Read(bytes, 10), 0);  // short: a failed read
  for (int i = 0; i < 6; ++i) EXPECT_EQ(bytes[i], 250 + i);
  for (int i = 6; i < 10; ++i) EXPECT_EQ(bytes[i], 0);
  EXPECT_EQ(Eof(), 1);
}
