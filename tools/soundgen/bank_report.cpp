// Measures every effect of the built-in sound bank and prints a table:
// length, level, dominant frequency, how noisy it is and how it starts and
// ends. With --wav-dir DIR also writes each image as DIR/sound_NN.wav.
#include <cstdio>
#include <cstring>
#include <string>

#include "sound/sound_bank.h"
#include "sound_measure.h"

int main(int argc, char** argv) {
  const char* wavDir = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--wav-dir") == 0 && i + 1 < argc) wavDir = argv[++i];
  }
  std::printf("%-3s %6s %8s %6s %6s %10s %10s %8s %8s %6s\n", "id", "n", "ms", "peak", "rms", "dominant", "crossings",
              "flatness", "attack", "ends");
  for (int id = 0; id < SoundCount; ++id) {
    const uint8_t* image = SoundBank + SoundBankOffsets[id];
    const uint32_t length = SoundBankOffsets[id + 1] - SoundBankOffsets[id];
    int32_t count = 0;
    const uint8_t* data = WaveData(image, length, &count);
    if (!data) {
      std::printf("%-3d no data chunk\n", id);
      continue;
    }
    const SoundMeasure m = MeasureSound(data, count);
    std::printf("%-3d %6d %8.1f %6.2f %6.3f %8.0fHz %8.0fHz %8.3f %6.1fms %2d/%-2d\n", id, m.samples, m.ms, m.peak, m.rms,
                m.dominantHz, m.crossingHz, m.flatness, m.attackMs, m.firstOffset, m.lastOffset);
    if (wavDir) {
      char path[4096];
      std::snprintf(path, sizeof path, "%s/sound_%02d.wav", wavDir, id);
      if (FILE* out = std::fopen(path, "wb")) {
        std::fwrite(image, 1, length, out);
        std::fclose(out);
      }
    }
  }
  return 0;
}
