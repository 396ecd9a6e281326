/*
 * Appends header, format, samples and extra chunks front to back to one byte vector; the total
 * length, known only at the end, then overwrites a placeholder.
 */
#include "wave_image.h"

#include <string>

#include "synth.h"

namespace {

void Tag(std::vector<uint8_t>& out, const std::string& tag) {
  // Needs at least four characters; later ones are dropped.
  for (size_t i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

void U16(std::vector<uint8_t>& out, uint32_t value) {
  // Low byte first, as RIFF stores its numbers.
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void U32(std::vector<uint8_t>& out, uint32_t value) {
  U16(out, value & 0xFFFF);
  U16(out, value >> 16);
}

void Chunk(std::vector<uint8_t>& out, const std::string& tag, const std::vector<uint8_t>& bytes) {
  Tag(out, tag);
  // The length leaves out the pad byte added below.
  U32(out, static_cast<uint32_t>(bytes.size()));
  out.insert(out.end(), bytes.begin(), bytes.end());
  if (bytes.size() % 2) out.push_back(0);  // chunks start on even offsets
}

}  // namespace

std::vector<uint8_t> WaveImage(const std::vector<uint8_t>& samples, const std::vector<ExtraChunk>& chunks) {
  std::vector<uint8_t> out;
  Tag(out, "RIFF");
  U32(out, 0);  // filled in below
  Tag(out, "WAVE");
  Tag(out, "fmt ");
  U32(out, 16);
  U16(out, 1);           // PCM
  U16(out, 1);           // mono
  U32(out, SampleRate);  // samples a second
  U32(out, SampleRate);  // bytes a second
  U16(out, 1);           // bytes a sample frame
  U16(out, 8);           // bits a sample
  Chunk(out, "data", samples);
  for (const ExtraChunk& c : chunks) Chunk(out, c.id, c.bytes);
  // Leaves out the RIFF tag and this field itself, 8 bytes: 3 samples without extra chunks make 44
  // + 3 + 1 pad = 48 bytes, so 40 is stored.
  const uint32_t riffLength = static_cast<uint32_t>(out.size() - 8);
  for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<uint8_t>(riffLength >> (8 * i));
  return out;
}
