#include "sound_measure.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double Rate = 11025;

void Fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> w(std::cos(-2 * Pi / len), std::sin(-2 * Pi / len));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> wk(1);
      for (size_t k = 0; k < len / 2; ++k) {
        const auto u = a[i + k];
        const auto v = a[i + k + len / 2] * wk;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        wk *= w;
      }
    }
  }
}

}  // namespace

SoundMeasure MeasureSound(const uint8_t* samples, int32_t count) {
  SoundMeasure m{};
  m.samples = count;
  m.ms = count * 1000.0 / Rate;
  if (count <= 0) return m;
  std::vector<double> x(static_cast<size_t>(count));
  double energy = 0;
  for (int32_t i = 0; i < count; ++i) {
    x[i] = (samples[i] - 128) / 128.0;
    m.peak = std::max(m.peak, std::fabs(x[i]));
    energy += x[i] * x[i];
  }
  m.rms = std::sqrt(energy / count);
  m.firstOffset = std::abs(samples[0] - 128);
  m.lastOffset = std::abs(samples[count - 1] - 128);

  // The spectrum of the whole effect, Hann-windowed, zero-padded to at least
  // four times its length for a fine grid.
  size_t size = 1;
  while (size < 4 * static_cast<size_t>(count) || size < 32768) size <<= 1;
  std::vector<std::complex<double>> spectrum(size);
  for (int32_t i = 0; i < count; ++i) {
    const double window = 0.5 - 0.5 * std::cos(2 * Pi * (i + 0.5) / count);
    spectrum[static_cast<size_t>(i)] = x[i] * window;
  }
  Fft(spectrum);
  double best = 0;
  double logSum = 0, linSum = 0;
  int bins = 0;
  for (size_t k = 1; k < size / 2; ++k) {
    const double hz = k * Rate / size;
    const double power = std::norm(spectrum[k]);
    if (hz >= 30 && power > best) {
      best = power;
      m.dominantHz = hz;
    }
    if (hz >= 300 && hz <= 5000) {
      logSum += std::log(power + 1e-12);
      linSum += power;
      ++bins;
    }
  }
  m.flatness = bins && linSum > 0 ? std::exp(logSum / bins) / (linSum / bins) : 0;

  // Loudness in 2 ms windows: where it first comes near its loudest, and
  // where it is loud enough to count crossings.
  const int32_t window = 22;
  std::vector<double> level;
  for (int32_t i = 0; i < count; i += window) {
    double e = 0;
    const int32_t end = std::min(count, i + window);
    for (int32_t j = i; j < end; ++j) e += x[j] * x[j];
    level.push_back(std::sqrt(e / (end - i)));
  }
  const double loudest = *std::max_element(level.begin(), level.end());
  for (size_t w = 0; w < level.size(); ++w) {
    if (level[w] >= 0.7 * loudest) {
      m.attackMs = (w * window + window / 2.0) * 1000 / Rate;
      break;
    }
  }
  int crossings = 0;
  int32_t loudSamples = 0;
  for (size_t w = 0; w < level.size(); ++w) {
    if (level[w] < 0.25 * loudest) continue;
    const int32_t begin = static_cast<int32_t>(w) * window;
    const int32_t end = std::min(count, begin + window);
    loudSamples += end - begin;
    for (int32_t j = std::max(begin, 1); j < end; ++j) {
      if ((x[j - 1] < 0) != (x[j] < 0)) ++crossings;
    }
  }
  m.crossingHz = loudSamples ? crossings / 2.0 * Rate / loudSamples : 0;
  return m;
}

const uint8_t* WaveData(const uint8_t* image, uint32_t length, int32_t* count) {
  if (length < 12 || std::memcmp(image, "RIFF", 4) != 0 || std::memcmp(image + 8, "WAVE", 4) != 0) return nullptr;
  uint32_t at = 12;
  while (at + 8 <= length) {
    const uint32_t size = image[at + 4] | image[at + 5] << 8 | image[at + 6] << 16 | static_cast<uint32_t>(image[at + 7]) << 24;
    if (std::memcmp(image + at, "data", 4) == 0) {
      if (at + 8 + size > length) return nullptr;
      *count = static_cast<int32_t>(size);
      return image + at + 8;
    }
    at += 8 + size + (size & 1);
  }
  return nullptr;
}
