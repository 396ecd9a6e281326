/*
 * Runs the game's ReplayWriter over a temporary file and reads the bytes back, and recomputes the
 * closing checksum of bytes a test has edited.
 */
#include "replay_bytes.h"

#include <gtest/gtest.h>

#include <cstdio>

std::vector<uint8_t> EncodedReplay(const ReplayStart& start, const std::vector<ReplayFrame>& frames) {
  FILE* out = std::tmpfile();
  EXPECT_NE(out, nullptr);
  if (!out) return {};
  ReplayWriter writer(out);
  writer.WriteHeader(start);
  for (const ReplayFrame& frame : frames) writer.WriteFrame(frame);
  EXPECT_TRUE(writer.Finish());
  // The position after Finish is the file's length, so it is taken before the rewind.
  std::vector<uint8_t> bytes(static_cast<size_t>(std::ftell(out)));
  std::rewind(out);
  EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), out), bytes.size());
  std::fclose(out);
  return bytes;
}

std::vector<uint8_t> Resealed(std::vector<uint8_t> bytes) {
  // The checksum covers everything but its own four bytes, so the input must hold at least those.
  const uint32_t crc = Crc32(0, bytes.data(), bytes.size() - 4);
  for (int i = 0; i < 4; ++i) bytes[bytes.size() - 4 + i] = static_cast<uint8_t>(crc >> (8 * i));
  return bytes;
}
