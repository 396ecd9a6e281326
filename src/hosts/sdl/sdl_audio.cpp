#include "hosts/sdl/sdl_audio.h"

#include <SDL.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "system/audio_driver.h"
#include "system/report.h"
#include "system/safe_files.h"

namespace {

// The ring between the game's thread, which mixes into it, and SDL's audio
// thread, which hands it to the device: 1.5 s at the game's rate, far more
// than the lead ever kept.
constexpr uint32_t RingBytes = 1 << 14;

struct SdlAudioState {
  bool started;                      // SDL's audio subsystem is ours to stop
  bool open;                         // the driver has opened the output
  SDL_AudioDeviceID device;          // 0: no device yet; what is mixed is dropped
  bool tryNow;                       // a device appeared: try it at the next update
  uint32_t lastTry;                  // SDL_GetTicks at the last try to open a device
  uint32_t rate;
  uint32_t bufferMs;
  uint32_t lastUpdate;               // SDL_GetTicks at the last update; 0: none yet
  uint32_t owed;                     // thousandths of a byte owed while no device plays
  uint32_t gaps[SdlAudioGapCount];   // the recent gaps between updates, in ms
  uint32_t nextGap;
  // Stream bytes put into the ring by the game's thread, and taken from it
  // by the device; the ring holds the difference.
  std::atomic<uint64_t> written;
  std::atomic<uint64_t> taken;
};

SdlAudioState Audio;
uint8_t Ring[RingBytes];

// ---- The trace (TAVONI_AUDIO_TRACE=FILE) ------------------------------------
// Effect starts and hand-overs to the device, with their times, for the
// latency figures of docs/performance.md. Kept in memory, written at the end.

struct TraceEvent {
  char kind;  // 'S': an effect started; 'H': the device took bytes; 'U': an update
  double time;
  uint64_t from;
  uint32_t count;
  uint32_t missing;
};

constexpr size_t TraceCapacity = 1 << 20;
// The first line of every trace file: a file that does not start with it
// is no trace, and is never added to.
constexpr char TraceFirstLine[] = "# tavoni audio trace: S start, H hand-over, U update";
std::vector<TraceEvent> Trace;
std::atomic<size_t> TraceLength{0};

double Seconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

void Note(char kind, uint64_t from, uint32_t count, uint32_t missing) {
  if (Trace.empty()) return;
  const size_t i = TraceLength.fetch_add(1, std::memory_order_relaxed);
  if (i < Trace.size()) Trace[i] = TraceEvent{kind, Seconds(), from, count, missing};
}

void WriteTrace() {
  const char* path = std::getenv("TAVONI_AUDIO_TRACE");
  if (Trace.empty() || !path) return;
  // Never written over a file that is not a trace (the settings file, say),
  // nor through a link planted at its name.
  char why[256];
  const HANDLE file = OpenLogForAppend(path, TraceFirstLine, why, sizeof why);
  if (file == INVALID_HANDLE_VALUE) {
    ReportFailure("the audio trace was not written to %s: %s", path, why);
    return;
  }
  FILE* out = fdopen(static_cast<int>(file), "a");
  if (!out) {
    ReportFailure("the audio trace was not written to %s: %s", path, std::strerror(errno));
    CloseHandle(file);
    return;
  }
  const size_t length = TraceLength.load() < Trace.size() ? TraceLength.load() : Trace.size();
  for (size_t i = 0; i < length; ++i) {
    const TraceEvent& e = Trace[i];
    if (e.kind == 'S') {
      std::fprintf(out, "S %.6f %llu\n", e.time, static_cast<unsigned long long>(e.from));
    } else if (e.kind == 'U') {
      // The bytes the ring held, and the bytes asked for.
      std::fprintf(out, "U %.6f %llu %u\n", e.time, static_cast<unsigned long long>(e.from), e.count);
    } else {
      std::fprintf(out, "H %.6f %llu %u %u\n", e.time, static_cast<unsigned long long>(e.from), e.count, e.missing);
    }
  }
  const bool written = std::ferror(out) == 0;
  if (std::fclose(out) != 0 || !written) {
    ReportFailure("the audio trace was not written whole to %s: %s", path, std::strerror(errno));
  }
}

// ---- The device ---------------------------------------------------------------

// SDL's audio thread: the next piece of the ring, and silence where the
// ring has run dry.
void SDLCALL Pull(void*, Uint8* stream, int length) {
  const uint64_t taken = Audio.taken.load(std::memory_order_relaxed);
  const uint64_t written = Audio.written.load(std::memory_order_acquire);
  const uint32_t wanted = static_cast<uint32_t>(length);
  const uint32_t there = written - taken < wanted ? static_cast<uint32_t>(written - taken) : wanted;
  const uint32_t at = static_cast<uint32_t>(taken % RingBytes);
  const uint32_t first = there < RingBytes - at ? there : RingBytes - at;
  std::memcpy(stream, Ring + at, first);
  std::memcpy(stream + first, Ring, there - first);
  std::memset(stream + there, 128, wanted - there);
  Audio.taken.store(taken + there, std::memory_order_release);
  // Before the first bytes arrive the silence is not a gap.
  Note('H', taken, wanted, written ? wanted - there : 0);
}

void CloseDevice() {
  if (Audio.device) SDL_CloseAudioDevice(Audio.device);
  Audio.device = 0;
}

// Tries to open the default output; a machine without one keeps trying,
// at most once a second and whenever a device is added.
void TryDevice(uint32_t now) {
  Audio.lastTry = now;
  Audio.tryNow = false;
  if (!Audio.started) Audio.started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  // No output device at all: said so quietly, where an attempt to open the
  // default one would have the sound system complain on the terminal at
  // every try.
  if (!Audio.started || SDL_GetNumAudioDevices(0) == 0) return;
  SDL_AudioSpec want = {};
  want.freq = static_cast<int>(Audio.rate);
  want.format = AUDIO_U8;
  want.channels = 1;
  want.samples = SdlAudioBufferSamples;
  want.callback = Pull;
  SDL_AudioSpec have = {};
  // No changes allowed: SDL converts to whatever the device plays.
  Audio.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!Audio.device) return;
  Audio.bufferMs = (static_cast<uint32_t>(have.samples) * 1000 + Audio.rate - 1) / Audio.rate;
  for (uint32_t& gap : Audio.gaps) gap = SdlAudioFirstGapMs;
  Audio.nextGap = 0;
  // The device starts from an empty ring (its thread is not running yet).
  Audio.taken.store(Audio.written.load());
  SDL_PauseAudioDevice(Audio.device, 0);
}

// ---- The sink -----------------------------------------------------------------

// Opens even without a device, so that the sound starts at once: the game
// then mixes as if it played, and the device is looked for in the
// background of the frames.
bool SinkOpen(uint32_t rate) {
  CloseDevice();
  Audio.open = true;
  Audio.rate = rate;
  Audio.lastUpdate = 0;
  Audio.owed = 0;
  TryDevice(SDL_GetTicks());
  return true;
}

void SinkClose() {
  CloseDevice();
  Audio.open = false;
}

uint32_t SinkWanted() {
  if (!Audio.open) return 0;
  const uint32_t now = SDL_GetTicks();
  uint32_t gap = 0;
  if (Audio.lastUpdate != 0) {
    gap = now - Audio.lastUpdate;
    if (gap > SdlAudioLongestGapMs) gap = SdlAudioLongestGapMs;
    Audio.gaps[Audio.nextGap] = gap;
    Audio.nextGap = (Audio.nextGap + 1) % SdlAudioGapCount;
  }
  Audio.lastUpdate = now ? now : 1;

  if (!Audio.device && (Audio.tryNow || now - Audio.lastTry >= SdlAudioRetryMs)) TryDevice(now);
  if (!Audio.device) {
    // Nothing plays: the effects go on in time all the same, so that a
    // device found later starts with the sound of the moment.
    const uint32_t owed = gap * Audio.rate + Audio.owed;
    Audio.owed = owed % 1000;
    return owed / 1000;
  }

  // The ring is kept a little ahead of what the device takes until the next
  // update: the longest recent gap between updates, one buffer that the
  // device takes at once, and a margin for a late frame.
  uint32_t longest = 0;
  for (uint32_t g : Audio.gaps) longest = g > longest ? g : longest;
  const uint32_t aheadMs = longest + Audio.bufferMs + SdlAudioMarginMs;
  const uint32_t target = aheadMs * Audio.rate / 1000;
  const uint64_t held = Audio.written.load(std::memory_order_relaxed) - Audio.taken.load(std::memory_order_acquire);
  const uint32_t wanted = target > held ? static_cast<uint32_t>(target - held) : 0;
  Note('U', held, wanted, 0);
  return wanted;
}

void SinkWrite(const uint8_t* bytes, uint32_t count) {
  if (!Audio.device) return;
  const uint64_t written = Audio.written.load(std::memory_order_relaxed);
  const uint64_t room = RingBytes - (written - Audio.taken.load(std::memory_order_acquire));
  if (count > room) count = static_cast<uint32_t>(room);
  const uint32_t at = static_cast<uint32_t>(written % RingBytes);
  const uint32_t first = count < RingBytes - at ? count : RingBytes - at;
  std::memcpy(Ring + at, bytes, first);
  std::memcpy(Ring, bytes + first, count - first);
  Audio.written.store(written + count, std::memory_order_release);
}

void SinkEffectStarted() {
  if (Audio.device) Note('S', Audio.written.load(std::memory_order_relaxed), 0, 0);
}

const AudioSinkInterface RingSink = {"sdl", SinkOpen, SinkClose, SinkWanted, SinkWrite, SinkEffectStarted};

}  // namespace

void StartSdlAudio() {
  if (!Audio.started) Audio.started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (std::getenv("TAVONI_AUDIO_TRACE") && Trace.empty()) Trace.resize(TraceCapacity);
  UseAudioSink(&RingSink);
}

void NoteSdlAudioDeviceEvent(const SDL_AudioDeviceEvent& event) {
  if (event.iscapture) return;
  if (event.type == SDL_AUDIODEVICEADDED) {
    Audio.tryNow = true;
  } else if (event.type == SDL_AUDIODEVICEREMOVED && Audio.device && event.which == Audio.device) {
    // Unplugged: silent again until a device comes back.
    CloseDevice();
    Audio.tryNow = true;
  }
}

void StopSdlAudio() {
  if (CurrentAudioSink() == &RingSink) UseAudioSink(nullptr);
  SinkClose();
  WriteTrace();
  if (Audio.started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  Audio.started = false;
  Audio.tryNow = false;
  Audio.lastTry = 0;
  Audio.written.store(0);
  Audio.taken.store(0);
  TraceLength.store(0);
}
