#include "synth.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double Nyquist = SampleRate / 2.0;

// A small deterministic generator, so that every build makes the same bytes.
struct NoiseSource {
  uint32_t state;
  double Next() {  // -1 .. 1
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<double>(state) / 2147483648.0 - 1.0;
  }
};

// A second-order filter after the well-known audio cookbook formulas.
struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

  explicit Biquad(const Filter& f) {
    const double w = 2 * Pi * f.hz / SampleRate;
    const double alpha = std::sin(w) / (2 * f.q);
    const double c = std::cos(w);
    double n0 = 0, n1 = 0, n2 = 0;
    switch (f.kind) {
      case FilterKind::LowPass: n0 = (1 - c) / 2; n1 = 1 - c; n2 = (1 - c) / 2; break;
      case FilterKind::HighPass: n0 = (1 + c) / 2; n1 = -(1 + c); n2 = (1 + c) / 2; break;
      case FilterKind::BandPass: n0 = alpha; n1 = 0; n2 = -alpha; break;
    }
    const double d0 = 1 + alpha;
    b0 = n0 / d0;
    b1 = n1 / d0;
    b2 = n2 / d0;
    a1 = -2 * c / d0;
    a2 = (1 - alpha) / d0;
  }

  double Step(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// The correction that takes the step out of a jump in a naive waveform
// (polynomial band-limited step), so squares and saws do not alias.
double Blep(double phase, double step) {
  if (phase < step) {
    const double t = phase / step;
    return t + t - t * t - 1;
  }
  if (phase > 1 - step) {
    const double t = (phase - 1) / step;
    return t * t + t + t + 1;
  }
  return 0;
}

// Frequency at ms along the voice: exponential glides between the points.
double PitchAt(const Voice& v, double ms, double lengthMs) {
  auto when = [&](const PitchPoint& p) { return p.ms < 0 ? lengthMs : p.ms; };
  if (ms <= when(v.pitch.front())) return v.pitch.front().hz;
  for (size_t i = 1; i < v.pitch.size(); ++i) {
    const double t0 = when(v.pitch[i - 1]);
    const double t1 = when(v.pitch[i]);
    if (ms <= t1) {
      const double u = t1 > t0 ? (ms - t0) / (t1 - t0) : 1;
      return v.pitch[i - 1].hz * std::pow(v.pitch[i].hz / v.pitch[i - 1].hz, u);
    }
  }
  return v.pitch.back().hz;
}

double Oscillator(const Voice& v, double phase, double step) {
  switch (v.wave) {
    case Wave::Sine: {
      double x = std::sin(2 * Pi * phase);
      for (size_t k = 0; k < v.harmonics.size(); ++k) {
        const double n = static_cast<double>(k + 2);
        if (n * step * SampleRate < Nyquist * 0.95) x += v.harmonics[k] * std::sin(2 * Pi * n * phase);
      }
      return x;
    }
    case Wave::Triangle:
      return phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
    case Wave::Square: {
      double x = phase < v.duty ? 1 : -1;
      x += Blep(phase, step);
      x -= Blep(std::fmod(phase + 1 - v.duty, 1.0), step);
      return x;
    }
    case Wave::Saw:
      return 2 * phase - 1 - Blep(phase, step);
    case Wave::Noise:
      return 0;  // made by the caller
  }
  return 0;
}

// Raised-cosine ramp from 0 at u = 0 to 1 at u = 1.
double Ramp(double u) {
  if (u <= 0) return 0;
  if (u >= 1) return 1;
  return 0.5 - 0.5 * std::cos(Pi * u);
}

void RenderVoice(const Voice& v, uint32_t seed, int32_t total, std::vector<double>& mix) {
  const double soundMs = total * 1000.0 / SampleRate;
  const double stopMs = v.stopMs < 0 ? soundMs : std::min(v.stopMs, soundMs);
  const int32_t first = static_cast<int32_t>(std::lround(v.startMs * SampleRate / 1000));
  const int32_t last = static_cast<int32_t>(std::lround(stopMs * SampleRate / 1000));  // exclusive
  const double lengthMs = (last - first) * 1000.0 / SampleRate;

  std::vector<Biquad> filters;
  for (const Filter& f : v.filters) filters.emplace_back(f);
  NoiseSource noise{seed | 1u};
  double phase = 0;
  double held = noise.Next();

  for (int32_t i = first; i < last && i < total; ++i) {
    const double ms = (i - first) * 1000.0 / SampleRate;
    const double seconds = ms / 1000;

    double hz = v.pitch.empty() ? 0 : PitchAt(v, ms, lengthMs);
    if (v.vibratoHz > 0) hz *= std::pow(2.0, v.vibratoCents / 1200 * std::sin(2 * Pi * v.vibratoHz * seconds));
    const double step = std::min(hz / SampleRate, 0.5);

    double x;
    if (v.wave == Wave::Noise) {
      if (hz <= 0) {
        x = noise.Next();
      } else {
        // Sample-and-hold noise: a new random level hz times a second gives
        // noise with a pitch-like colour.
        if (phase + step >= 1) held = noise.Next();
        x = held;
      }
    } else {
      x = Oscillator(v, phase, step);
    }
    phase += step;
    if (phase >= 1) phase -= 1;

    for (Biquad& f : filters) x = f.Step(x);

    double envelope = v.attackMs > 0 ? Ramp(ms / v.attackMs) : 1;
    const double fallFrom = v.attackMs + v.holdMs;
    if (v.decayMs > 0 && ms > fallFrom) envelope *= std::exp(-(ms - fallFrom) / v.decayMs);
    if (v.releaseMs > 0) envelope *= Ramp((lengthMs - ms) / v.releaseMs);
    if (v.tremoloHz > 0) envelope *= 1 - v.tremoloDepth * (0.5 - 0.5 * std::cos(2 * Pi * v.tremoloHz * seconds));

    mix[static_cast<size_t>(i)] += v.level * envelope * x;
  }
}

}  // namespace

std::vector<uint8_t> RenderSound(const SoundDescription& sound) {
  std::vector<double> mix(static_cast<size_t>(sound.samples), 0.0);
  uint32_t seed = sound.seed * 2654435761u + 1;
  for (const Voice& v : sound.voices) {
    RenderVoice(v, seed, sound.samples, mix);
    seed = seed * 2654435761u + 12345;
  }

  double peak = 0;
  for (double x : mix) peak = std::max(peak, std::fabs(x));
  const double scale = peak > 0 ? sound.peak / peak : 0;

  std::vector<uint8_t> bytes(mix.size());
  for (size_t i = 0; i < mix.size(); ++i) {
    const long level = std::lround(128 + 127 * scale * mix[i]);
    bytes[i] = static_cast<uint8_t>(std::clamp(level, 0L, 255L));
  }
  return bytes;
}
