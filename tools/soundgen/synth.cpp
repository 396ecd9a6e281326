#include "synth.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double Nyquist = SampleRate / 2.0;
// The voices are rendered at four times the output's rate and filtered down
// to it, so that what sharp waveforms, held noise and saturation make above
// the output's limit is taken away instead of folding back below it as
// off-key whistles.
constexpr int Oversample = 4;
constexpr double RenderRate = SampleRate * Oversample;
const double WhiteNoiseGain = std::sqrt(static_cast<double>(Oversample));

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

// A second-order filter after the well-known audio cookbook formulas. Its
// corner can move from sample to sample (a sweep); the state carries over.
struct Biquad {
  FilterKind kind;
  double q;
  double rate;
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  double tunedHz = -1;

  Biquad(const Filter& f, double sampleRate) : kind(f.kind), q(f.q), rate(sampleRate) { Tune(f.hz); }

  void Tune(double hz) {
    if (hz == tunedHz) return;
    tunedHz = hz;
    const double w = 2 * Pi * hz / rate;
    const double alpha = std::sin(w) / (2 * q);
    const double c = std::cos(w);
    double n0 = 0, n1 = 0, n2 = 0;
    switch (kind) {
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

// Raised-cosine ramp from 0 at u = 0 to 1 at u = 1.
double Ramp(double u) {
  if (u <= 0) return 0;
  if (u >= 1) return 1;
  return 0.5 - 0.5 * std::cos(Pi * u);
}

double When(const PitchPoint& p, double lengthMs) {
  return p.ms < 0 ? lengthMs : p.ms;
}

// The value of a path at ms along the voice: exponential glides between the
// points, or a jump at a point marked as a step.
double PathAt(const std::vector<PitchPoint>& path, double ms, double lengthMs) {
  if (ms <= When(path.front(), lengthMs)) return path.front().hz;
  for (size_t i = 1; i < path.size(); ++i) {
    const double t0 = When(path[i - 1], lengthMs);
    const double t1 = When(path[i], lengthMs);
    if (path[i].step ? ms < t1 : ms <= t1) {
      if (path[i].step) return path[i - 1].hz;
      const double u = t1 > t0 ? (ms - t0) / (t1 - t0) : 1;
      return path[i - 1].hz * std::pow(path[i].hz / path[i - 1].hz, u);
    }
  }
  return path.back().hz;
}

// The level of the note that sounds at ms: each point of the pitch path, or
// each note of a trill, starts a note that rises, falls away and is silent
// again when the next begins.
double NoteEnvelope(const Voice& v, double ms, double lengthMs) {
  double begin = 0, end = lengthMs;
  if (v.trillHz > 0) {
    const double noteMs = 1000 / v.trillHz;
    begin = std::floor(ms / noteMs) * noteMs;
    end = std::min(begin + noteMs, lengthMs);
  }
  for (size_t i = 0; v.trillHz <= 0 && i < v.pitch.size(); ++i) {
    const double t = When(v.pitch[i], lengthMs);
    if (t <= ms) {
      begin = t;
      end = i + 1 < v.pitch.size() ? When(v.pitch[i + 1], lengthMs) : lengthMs;
    }
  }
  const double t = ms - begin;
  double level = Ramp(t / v.noteAttackMs);
  if (v.noteDecayMs > 0 && t > v.noteAttackMs) level *= std::exp(-(t - v.noteAttackMs) / v.noteDecayMs);
  if (v.noteReleaseMs > 0) level *= Ramp((end - ms) / v.noteReleaseMs);
  return level;
}

double Oscillator(const Voice& v, double phase, double step) {
  switch (v.wave) {
    case Wave::Sine: {
      double x = std::sin(2 * Pi * phase);
      for (size_t k = 0; k < v.harmonics.size(); ++k) {
        const double n = static_cast<double>(k + 2);
        if (n * step * RenderRate < Nyquist * 0.95) x += v.harmonics[k] * std::sin(2 * Pi * n * phase);
      }
      return x;
    }
    case Wave::Triangle: {
      // Its odd partials up to the limit, so that none folds back below it
      // as an off-key whistle. Starts at -1 like the plain ramp would.
      double x = 0;
      for (int n = 1; n < 256 && n * step * RenderRate < Nyquist * 0.95; n += 2) x += std::cos(2 * Pi * n * phase) / (n * n);
      return -8 / (Pi * Pi) * x;
    }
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

void RenderVoice(const Voice& v, uint32_t seed, int32_t total, std::vector<double>& mix) {
  const double soundMs = total * 1000.0 / RenderRate;
  const double stopMs = v.stopMs < 0 ? soundMs : std::min(v.stopMs, soundMs);
  const int32_t first = static_cast<int32_t>(std::lround(v.startMs * RenderRate / 1000));
  const int32_t last = static_cast<int32_t>(std::lround(stopMs * RenderRate / 1000));  // exclusive
  const double lengthMs = (last - first) * 1000.0 / RenderRate;

  std::vector<Biquad> filters;
  for (const Filter& f : v.filters) filters.emplace_back(f, RenderRate);
  NoiseSource noise{seed | 1u};
  double phase = 0;
  double held = noise.Next();

  for (int32_t i = first; i < last && i < total; ++i) {
    const double ms = (i - first) * 1000.0 / RenderRate;
    const double seconds = ms / 1000;

    double hz = v.pitch.empty() ? 0 : PathAt(v.pitch, ms, lengthMs);
    if (v.trillHz > 0 && static_cast<int64_t>(seconds * v.trillHz) % 2) hz *= std::pow(2.0, v.trillCents / 1200);
    if (v.vibratoHz > 0) hz *= std::pow(2.0, v.vibratoCents / 1200 * std::sin(2 * Pi * v.vibratoHz * seconds));
    const double step = std::min(hz / RenderRate, 0.5);

    double x;
    if (v.wave == Wave::Noise) {
      if (hz <= 0) {
        // White noise, as strong within the output's band as it would be
        // rendered at the output's own rate.
        x = noise.Next() * WhiteNoiseGain;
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

    for (size_t k = 0; k < filters.size(); ++k) {
      if (!v.filters[k].sweep.empty()) filters[k].Tune(PathAt(v.filters[k].sweep, ms, lengthMs));
      x = filters[k].Step(x);
    }
    if (v.drive > 0) x = std::tanh(v.drive * x) / std::tanh(v.drive);

    double envelope = v.attackMs > 0 ? Ramp(ms / v.attackMs) : 1;
    const double fallFrom = v.attackMs + v.holdMs;
    if (v.decayMs > 0 && ms > fallFrom) envelope *= std::exp(-(ms - fallFrom) / v.decayMs);
    if (v.releaseMs > 0) envelope *= Ramp((lengthMs - ms) / v.releaseMs);
    if (v.noteAttackMs > 0) envelope *= NoteEnvelope(v, ms, lengthMs);
    if (v.tremoloHz > 0) envelope *= 1 - v.tremoloDepth * (0.5 - 0.5 * std::cos(2 * Pi * v.tremoloHz * seconds));

    mix[static_cast<size_t>(i)] += v.level * envelope * x;
  }
}

// Every Oversample-th sample of the rendered mix after a low-pass at 5 kHz
// (a Blackman-windowed sinc), centred so that nothing moves in time.
std::vector<double> Decimate(const std::vector<double>& fine, size_t count) {
  constexpr int Taps = 255;
  constexpr int Centre = Taps / 2;
  constexpr double Cut = 5000 / RenderRate;
  std::vector<double> kernel(Taps);
  double sum = 0;
  for (int k = 0; k < Taps; ++k) {
    const double t = k - Centre;
    const double sinc = t == 0 ? 2 * Cut : std::sin(2 * Pi * Cut * t) / (Pi * t);
    const double u = static_cast<double>(k) / (Taps - 1);
    kernel[k] = sinc * (0.42 - 0.5 * std::cos(2 * Pi * u) + 0.08 * std::cos(4 * Pi * u));
    sum += kernel[k];
  }
  std::vector<double> out(count, 0.0);
  for (size_t j = 0; j < count; ++j) {
    const long at = static_cast<long>(j) * Oversample - Centre;
    double y = 0;
    for (int k = 0; k < Taps; ++k) {
      const long i = at + k;
      if (i >= 0 && i < static_cast<long>(fine.size())) y += kernel[k] * fine[static_cast<size_t>(i)];
    }
    out[j] = y / sum;
  }
  return out;
}

}  // namespace

std::vector<uint8_t> RenderSound(const SoundDescription& sound) {
  const int32_t fineCount = sound.samples * Oversample;
  std::vector<double> fine(static_cast<size_t>(fineCount), 0.0);
  uint32_t seed = sound.seed * 2654435761u + 1;
  for (const Voice& v : sound.voices) {
    RenderVoice(v, seed, fineCount, fine);
    seed = seed * 2654435761u + 12345;
  }
  // Saturating the mix lifts its body towards its peak.
  double finePeak = 0;
  for (double x : fine) finePeak = std::max(finePeak, std::fabs(x));
  if (sound.mixDrive > 0 && finePeak > 0) {
    const double drive = sound.mixDrive;
    for (double& x : fine) x = std::tanh(drive * x / finePeak) / std::tanh(drive);
  }
  std::vector<double> mix = Decimate(fine, static_cast<size_t>(sound.samples));

  // The low-pass spreads each voice's first and last moments by a few
  // milliseconds; the ends are faded so that the effect still starts and
  // ends in silence.
  constexpr size_t EdgeFade = 16;
  for (size_t i = 0; i < EdgeFade && i < mix.size(); ++i) {
    const double fade = Ramp(static_cast<double>(i) / EdgeFade);
    mix[i] *= fade;
    mix[mix.size() - 1 - i] *= fade;
  }
  // Whatever offset or rumble the voices leave, no speaker plays it; it only
  // takes headroom.
  if (sound.dcBlockHz > 0) {
    Biquad dcBlock(Filter{FilterKind::HighPass, sound.dcBlockHz, 0.707, {}}, SampleRate);
    for (double& x : mix) x = dcBlock.Step(x);
  }

  double peak = 0;
  for (double x : mix) peak = std::max(peak, std::fabs(x));
  const double scale = peak > 0 ? sound.peak / peak : 0;

  // A long tail that has fallen below the silence level holds only a few
  // steps of rounding noise; it fades out within 5 ms of its last louder
  // moment and is silence from there on.
  if (sound.silenceDb < 0 && scale > 0) {
    const double floor = std::pow(10.0, sound.silenceDb / 20) / scale;
    size_t last = 0;
    for (size_t i = 0; i < mix.size(); ++i) {
      if (std::fabs(mix[i]) >= floor) last = i;
    }
    constexpr size_t TailFade = SampleRate * 5 / 1000;
    for (size_t i = last + 1; i < mix.size(); ++i) {
      const size_t into = i - last;
      mix[i] *= into < TailFade ? 1 - Ramp(static_cast<double>(into) / TailFade) : 0;
    }
  }

  std::vector<uint8_t> bytes(mix.size());
  for (size_t i = 0; i < mix.size(); ++i) {
    const long level = std::lround(128 + 127 * scale * mix[i]);
    bytes[i] = static_cast<uint8_t>(std::clamp(level, 0L, 255L));
  }
  return bytes;
}
