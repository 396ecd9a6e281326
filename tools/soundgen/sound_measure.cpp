/*
 * Measures 8-bit unsigned samples, finds separate sounds in a recording and locates the sample
 * data in a WAVE image. MeasureSound scales the samples to -1 to 1 and fills its result in passes:
 * levels over time first, then spectra from PowerSpectrum, then 2 ms windows. Later passes depend
 * on earlier ones, as the peak sets the transient and the last loud moment bounds the search for
 * early and late pitch. Spectra are zero-padded to a power of two, which Fft requires. The shares
 * and the flatness are ratios, so the transform's scale cancels; LoudestFiftyMs divides it out.
 */
#include "sound_measure.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>

namespace {

// Written out because standard C++ does not guarantee M_PI.
constexpr double Pi = 3.14159265358979323846;
// The sample rate is fixed here, so times and frequencies come out wrong for samples at another
// rate.
constexpr double Rate = 11025;

// In-place radix-2 transform without scaling; the size must be a power of two. The first loop puts
// the values in bit-reversed order, and the second joins blocks of 2, 4, 8 and so on.
void Fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    // Adds one to j with its bits mirrored, the carry running from the top bit down. For n = 8, j
    // goes 4, 2, 6 as i goes 1, 2, 3.
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    // Swapping only when i < j handles each pair once; without the test a second swap would undo
    // the first.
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

// A power spectrum: |X_k|^2 of x zero-padded to size (a power of two).
std::vector<double> PowerSpectrum(const double* x, size_t count, size_t size, bool hann) {
  // count must not exceed size. The input is real, so the upper half of the spectrum mirrors the
  // lower, and only bins 0 to size/2 are returned.
  std::vector<std::complex<double>> a(size);
  for (size_t i = 0; i < count; ++i) {
    // The half-sample shift makes the window symmetric, and its outermost weights stay just above
    // zero.
    const double window = hann ? 0.5 - 0.5 * std::cos(2 * Pi * (i + 0.5) / count) : 1;
    a[i] = x[i] * window;
  }
  Fft(a);
  std::vector<double> power(size / 2 + 1);
  for (size_t k = 0; k <= size / 2; ++k) power[k] = std::norm(a[k]);
  return power;
}

// Gives 1 for 0, and 1024 for the 551 samples of a loudness window.
size_t PowerOfTwoAtLeast(size_t n) {
  size_t size = 1;
  while (size < n) size <<= 1;
  return size;
}

// The strongest frequency (from 30 Hz) of some samples, Hann-windowed.
double Strongest(const double* x, size_t count) {
  // Padding narrows the bin spacing, so a short stretch still gives a fine reading: 16384 points
  // put the bins about 0.67 Hz apart. It does not separate tones that lie close together.
  const size_t size = PowerOfTwoAtLeast(std::max<size_t>(4 * count, 16384));
  const std::vector<double> power = PowerSpectrum(x, count, size, true);
  double best = 0, hz = 0;
  for (size_t k = 1; k < size / 2; ++k) {
    // The strict comparison keeps the lower of two equal bins, and silence returns 0.
    if (k * Rate / size >= 30 && power[k] > best) {
      best = power[k];
      hz = k * Rate / size;
    }
  }
  return hz;
}

}  // namespace

// ra is a factor of amplitude, so it is squared to weigh power. At 0 Hz it is 0, which keeps a
// constant offset out of the loudness.
double AWeightPower(double hz) {
  const double f2 = hz * hz;
  const double ra = 12194.0 * 12194.0 * f2 * f2 /
                    ((f2 + 20.6 * 20.6) * std::sqrt((f2 + 107.7 * 107.7) * (f2 + 737.9 * 737.9)) * (f2 + 12194.0 * 12194.0));
  return ra * ra * std::pow(10.0, 2.0 / 10);  // +2.0 dB: 1 kHz passes unchanged
}

double LoudestFiftyMs(const std::vector<double>& x) {
  const size_t window = static_cast<size_t>(Rate * 0.05);  // 551 samples
  const size_t hop = 55;                                   // 5 ms
  const size_t size = PowerOfTwoAtLeast(window);
  std::vector<double> weight(size / 2 + 1);
  for (size_t k = 0; k <= size / 2; ++k) weight[k] = AWeightPower(k * Rate / size);
  std::vector<double> padded(x);
  // A shorter effect is filled with silence to a full window, so its energy is averaged over 50
  // ms: 100 samples read about 7.4 dB below the same level held for all 551.
  if (padded.size() < window) padded.resize(window, 0.0);
  // Windows every 5 ms, and one more that ends with the samples.
  std::vector<size_t> starts;
  for (size_t at = 0; at + window <= padded.size(); at += hop) starts.push_back(at);
  // Without this window the tail could be missed: for 600 samples the loop adds only start 0, and
  // this adds 49. When the two coincide the repeated window cannot change the maximum.
  starts.push_back(padded.size() - window);
  double loudest = 0;
  for (size_t at : starts) {
    const std::vector<double> power = PowerSpectrum(padded.data() + at, window, size, false);
    // Parseval over the whole circle: the bins between 0 and size/2 stand
    // for two each.
    double sum = 0;
    for (size_t k = 0; k <= size / 2; ++k) sum += (k == 0 || k == size / 2 ? 1 : 2) * power[k] * weight[k];
    // Dividing by size undoes the transform's scale and dividing by window gives the mean square.
    // Using size for both would count the zero padding as sound and read too low.
    loudest = std::max(loudest, sum / size / window);
  }
  // Zero has no logarithm, so silence gets the floor directly, and very faint sounds are held at
  // the same floor.
  return loudest > 0 ? std::max(-120.0, 10 * std::log10(loudest)) : -120;
}

SoundMeasure MeasureSound(const uint8_t* samples, int32_t count) {
  SoundMeasure m{};
  m.samples = count;
  m.ms = count * 1000.0 / Rate;
  // An empty effect keeps zeros in the remaining fields. The code below reads the first and last
  // sample and divides by count, so it needs at least one.
  if (count <= 0) return m;
  std::vector<double> x(static_cast<size_t>(count));
  double energy = 0, sum = 0, early = 0;
  int32_t peakAt = 0;
  const int32_t earlyCount = static_cast<int32_t>(Rate * 0.3);
  for (int32_t i = 0; i < count; ++i) {
    // Sample 0 becomes -1 and 255 becomes 0.992, so only a downward swing can reach a peak of 1.
    x[i] = (samples[i] - 128) / 128.0;
    if (std::fabs(x[i]) > m.peak) {
      m.peak = std::fabs(x[i]);
      peakAt = i;
    }
    energy += x[i] * x[i];
    // An effect of 300 ms or less gets an early share of 1, unless it is silent.
    if (i < earlyCount) early += x[i] * x[i];
    sum += samples[i] - 128;
  }
  m.peakMs = peakAt * 1000.0 / Rate;
  m.earlyShare = energy > 0 ? early / energy : 0;
  for (int32_t i = 0; i < count; ++i) {
    // Needs the final peak and therefore a second pass. In silence the first sample already meets
    // the test, which gives 0 ms.
    if (std::fabs(x[i]) >= m.peak / 2) {
      m.transientMs = i * 1000.0 / Rate;
      break;
    }
  }
  m.rms = std::sqrt(energy / count);
  m.dcOffset = sum / count;
  m.firstOffset = std::abs(samples[0] - 128);
  m.lastOffset = std::abs(samples[count - 1] - 128);
  m.loudnessDb = LoudestFiftyMs(x);

  // Where the energy lies: the whole effect unwindowed, so that every
  // sample counts as much as it sounds, zero-padded for a fine grid.
  const size_t size = PowerOfTwoAtLeast(std::max<size_t>(4 * static_cast<size_t>(count), 32768));
  {
    const std::vector<double> power = PowerSpectrum(x.data(), x.size(), size, false);
    double total = 0, low = 0, bass = 0, moment = 0, presence = 0;
    for (size_t k = 0; k <= size / 2; ++k) {
      const double hz = k * Rate / size;
      // The bins between the ends stand for their mirror images too, so they count twice, as in
      // LoudestFiftyMs.
      const double p = (k == 0 || k == size / 2 ? 1 : 2) * power[k];
      total += p;
      moment += p * hz;
      if (hz < 400) low += p;
      if (hz < 150) bass += p;
      if (hz >= 2000 && hz <= 5000) presence += p;
    }
    m.presenceShare = total > 0 ? presence / total : 0;
    m.lowShare = total > 0 ? low / total : 0;
    m.bassShare = total > 0 ? bass / total : 0;
    m.centroidHz = total > 0 ? moment / total : 0;
  }

  // The strongest frequency and the flatness, Hann-windowed so that no
  // leakage makes a peak.
  const std::vector<double> spectrum = PowerSpectrum(x.data(), x.size(), size, true);
  double best = 0;
  double logSum = 0, linSum = 0;
  int bins = 0;
  for (size_t k = 1; k < size / 2; ++k) {
    const double hz = k * Rate / size;
    const double power = spectrum[k];
    if (hz >= 30 && power > best) {
      best = power;
      m.dominantHz = hz;
    }
    if (hz >= 300 && hz <= 5000) {
      // Adding logarithms avoids a product of thousands of powers that would leave the range of a
      // double, and the tiny addend keeps an empty bin from giving minus infinity.
      logSum += std::log(power + 1e-12);
      linSum += power;
      ++bins;
    }
  }
  // The geometric mean over the arithmetic mean. Equal bins give 1, while powers of 1 and 4 give 2
  // / 2.5 = 0.8; a single strong bin pulls it towards 0.
  m.flatness = bins && linSum > 0 ? std::exp(logSum / bins) / (linSum / bins) : 0;

  // Loudness in 2 ms windows: where it first comes near its loudest, where
  // it has faded for good, and where it is loud enough to count crossings.
  const int32_t window = 22;
  std::vector<double> level;
  for (int32_t i = 0; i < count; i += window) {
    double e = 0;
    const int32_t end = std::min(count, i + window);
    for (int32_t j = i; j < end; ++j) e += x[j] * x[j];
    // The last window may be shorter than 22 samples, so the division uses its real length.
    level.push_back(std::sqrt(e / (end - i)));
  }
  const double loudest = *std::max_element(level.begin(), level.end());
  for (size_t w = 0; w < level.size(); ++w) {
    if (level[w] >= 0.7 * loudest) {
      // Takes the middle of the window: for w = 3 that is sample 77, about 7 ms.
      m.attackMs = (w * window + window / 2.0) * 1000 / Rate;
      break;
    }
  }
  // The test comes before the decrement, so the unsigned index reaches 0 and stops without
  // wrapping into the body.
  for (size_t w = level.size(); w-- > 0;) {
    if (level[w] >= 0.1 * loudest) {
      m.lastLoudMs = ((w + 1) * window) * 1000.0 / Rate;
      break;
    }
  }
  // lastLoudMs marks the end of a whole window and can lie past the samples: with 30 of them,
  // window 1 ends at 44. The minimum keeps both halves inside x.
  const size_t audible = std::min(x.size(), static_cast<size_t>(m.lastLoudMs * Rate / 1000));
  if (audible >= 4) {
    m.earlyHz = Strongest(x.data(), audible / 2);
    m.lateHz = Strongest(x.data() + audible / 2, audible - audible / 2);
  }
  int crossings = 0;
  int32_t loudSamples = 0;
  for (size_t w = 0; w < level.size(); ++w) {
    if (level[w] < 0.25 * loudest) continue;
    const int32_t begin = static_cast<int32_t>(w) * window;
    const int32_t end = std::min(count, begin + window);
    loudSamples += end - begin;
    // Starts at 1 at the earliest because each step looks at the sample before. A sign change on a
    // window's border counts for the later window.
    for (int32_t j = std::max(begin, 1); j < end; ++j) {
      if ((x[j - 1] < 0) != (x[j] < 0)) ++crossings;
    }
  }
  // A cycle crosses zero twice, hence the half: 100 crossings in 2205 loud samples give 50 * 11025
  // / 2205 = 250 Hz.
  m.crossingHz = loudSamples ? crossings / 2.0 * Rate / loudSamples : 0;
  return m;
}

// Walks the samples once and closes a sound only after gapMs of unbroken silence. With a gap of 3
// samples, swings at 10 to 12 and again at 15 form one sound of length 6.
std::vector<HeardSound> SeparateSounds(const uint8_t* samples, int32_t count, double gapMs) {
  // The mixer rounds a voice's faintest tail to one step either side of
  // silence; that counts as silence.
  const int32_t gap = static_cast<int32_t>(gapMs * Rate / 1000);
  std::vector<HeardSound> sounds;
  int32_t quietSince = 0;
  bool inSound = false;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t swing = std::abs(samples[i] - 128);
    if (swing <= 1) {
      // quietSince is the index after the last audible sample, so this is the length of the silent
      // run including sample i.
      if (inSound && i - quietSince + 1 >= gap) inSound = false;
      continue;
    }
    if (!inSound) {
      sounds.push_back({i, 0, 0});
      inSound = true;
    }
    HeardSound& s = sounds.back();
    // Updated only at audible samples, so a short pause inside a sound counts towards its length
    // but the silence after it does not.
    s.length = i + 1 - s.start;
    s.peak = std::max(s.peak, swing);
    quietSince = i + 1;
  }
  return sounds;
}

// Returns a pointer into image, not a copy, so the image must outlive its use. count is written
// only when the data chunk is found.
const uint8_t* WaveData(const uint8_t* image, uint32_t length, int32_t* count) {
  if (length < 12 || std::memcmp(image, "RIFF", 4) != 0 || std::memcmp(image + 8, "WAVE", 4) != 0) return nullptr;
  uint32_t at = 12;
  while (at + 8 <= length) {
    // Chunk sizes are stored low byte first, and building them from bytes works on any host byte
    // order. The top byte is widened before the shift because shifting an int that far could reach
    // its sign bit.
    const uint32_t size = image[at + 4] | image[at + 5] << 8 | image[at + 6] << 16 | static_cast<uint32_t>(image[at + 7]) << 24;
    if (std::memcmp(image + at, "data", 4) == 0) {
      if (at + 8 + size > length) return nullptr;
      *count = static_cast<int32_t>(size);
      return image + at + 8;
    }
    // Chunks are padded to an even length that their size leaves out: a size of 5 moves on by 8 +
    // 5 + 1 = 14 bytes.
    at += 8 + size + (size & 1);
  }
  return nullptr;
}
