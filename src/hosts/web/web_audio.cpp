/*
 * Keeps the page's sound queue filled by estimating from the browser's clock how much has been
 * played. PageWanted compares that estimate with the bytes PageWrite has counted, and asks for
 * enough to outlast the longest recent gap between updates plus a margin. Both work on Audio,
 * which PageOpen resets at each opening.
 */
#include "hosts/web/web_audio.h"

#include <emscripten.h>

#include "system/audio_driver.h"

namespace {

struct WebAudioState {
  uint8_t open;
  uint32_t rate;
  double startMs;   // when the output's first byte was due; < 0: none yet
  double written;   // bytes handed to the page since then
  double lastUpdate;
  uint32_t gaps[WebAudioGapCount];
  uint32_t nextGap;
};

WebAudioState Audio = {};

bool PageOpen(uint32_t rate) {
  Audio.open = 1;
  Audio.rate = rate;
  Audio.startMs = -1;
  Audio.written = 0;
  Audio.lastUpdate = -1;
  // Filling every slot gives the first update a sensible target: at 11025 bytes a second, 64 + 40
  // ms make 1146 bytes.
  for (uint32_t& gap : Audio.gaps) gap = WebAudioFirstGapMs;
  Audio.nextGap = 0;
  EM_ASM({ Module["tavoniAudioOpen"]($0); }, rate);
  return true;
}

void PageClose() {
  if (Audio.open) EM_ASM({ Module["tavoniAudioClose"](); });
  Audio.open = 0;
}

uint32_t PageWanted() {
  if (!Audio.open) return 0;
  const double now = emscripten_get_now();
  // The first update after opening has no predecessor and so records no gap.
  if (Audio.lastUpdate >= 0) {
    double gap = now - Audio.lastUpdate;
    if (gap > WebAudioLongestGapMs) gap = WebAudioLongestGapMs;
    Audio.gaps[Audio.nextGap] = static_cast<uint32_t>(gap);
    Audio.nextGap = (Audio.nextGap + 1) % WebAudioGapCount;
  }
  Audio.lastUpdate = now;
  if (Audio.startMs < 0) Audio.startMs = now;

  // What the page has played by now; an output that ran dry (a hidden page)
  // starts again from now.
  const double played = (now - Audio.startMs) * Audio.rate / 1000.0;
  if (Audio.written < played) Audio.written = played;
  uint32_t longest = 0;
  for (uint32_t gap : Audio.gaps) longest = gap > longest ? gap : longest;
  const double target = (longest + WebAudioMarginMs) * static_cast<double>(Audio.rate) / 1000.0;
  const double queued = Audio.written - played;
  return target > queued ? static_cast<uint32_t>(target - queued) : 0;
}

void PageWrite(const uint8_t* bytes, uint32_t count) {
  if (!Audio.open) return;
  // The page gets a view into the program's memory, not a copy, so the bytes hold only as long as
  // this buffer does.
  EM_ASM({ Module["tavoniAudioWrite"](HEAPU8.subarray($0, $0 + $1)); }, bytes, count);
  Audio.written += count;
}

const AudioSinkInterface PageSink = {"web", PageOpen, PageClose, PageWanted, PageWrite};

}  // namespace

void StartWebAudio() {
  UseAudioSink(&PageSink);
}

void StopWebAudio() {
  // Another sink selected meanwhile is left in place. If the output was closed already, open is 0
  // and PageClose does not tell the page again.
  if (CurrentAudioSink() == &PageSink) UseAudioSink(nullptr);
  PageClose();
}
