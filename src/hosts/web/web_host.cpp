#include "hosts/web/web_host.h"

#include <emscripten.h>

#include <cstdint>
#include <cstring>

#include "input/host_input.h"
#include "system/audio_driver.h"
#include "system/gx.h"
#include "system/host.h"
#include "system/screen.h"

namespace {

struct WebHostState {
  double started;
  uint32_t picture[ScreenWidth * ScreenHeight];  // 0x00RRGGBB, as the display shows it
  uint32_t rgba[ScreenWidth * ScreenHeight];     // the canvas's bytes: R, G, B, A
  uint8_t memory[LargestDisplayMemory];          // the display memory rgba was decoded from
  uint8_t shown;                                 // rgba is on the page
  uint8_t hidden;                                // no picture goes to the page
};

WebHostState Web = {};

uint32_t WebTickCount() {
  return static_cast<uint32_t>(emscripten_get_now() - Web.started);
}

// The page paces the frames; a wait would only hold the page up.
void WebSleep(uint32_t) {}

// What the page fed in since the last drain is delivered by this one.
void WebPump() {
  BeginInputPump();
  EndInputPump();
}

// The canvas is there before the game starts.
bool WebOpenDisplay() {
  return true;
}

bool SameBytes(const uint8_t* a, const uint8_t* b, size_t count) {
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    uint64_t x;
    uint64_t y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) return false;
  }
  for (; i < count; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// Only a picture that differs from the one on the page goes to it (the
// display memory is compared, before any decoding): the page draws when
// there is something new to draw.
void WebShow(const DisplayMemoryView& display) {
  if (Web.hidden) return;
  const size_t size = display.size < sizeof Web.memory ? display.size : sizeof Web.memory;
  if (Web.shown && SameBytes(display.memory, Web.memory, size)) return;
  std::memcpy(Web.memory, display.memory, size);
  Web.shown = 1;
  DecodeDisplay(display, Web.picture);
  for (int i = 0; i < ScreenWidth * ScreenHeight; ++i) {
    const uint32_t p = Web.picture[i];
    Web.rgba[i] = 0xFF000000u | ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
  }
  EM_ASM({ Module["tavoniShow"](HEAPU8.subarray($0, $0 + $1)); }, Web.rgba, static_cast<int>(sizeof Web.rgba));
}

void WebCloseDisplay() {
  ResetInput();
}

void ShowCard(bool shown) {
  EM_ASM({ Module["tavoniCard"]($0); }, shown ? 1 : 0);
}

// The volume keys' choice, shown by the page for a moment.
void SetVolume(uint32_t volume) {
  SetAudioVolume(volume);
  EM_ASM({ Module["tavoniVolume"]($0); }, static_cast<int>(volume));
}

const InputRequests WebRequests = {ShowCard, SetVolume};

const HostInterface WebHostInterface = {
    "web", WebTickCount, WebSleep, WebPump, WebOpenDisplay, WebShow, WebCloseDisplay, nullptr,
};

}  // namespace

void StartWebHost(const InputSetup& input, InputButtonCodeQuery buttonCode) {
  Web.started = emscripten_get_now();
  Web.shown = 0;
  Web.hidden = 0;
  StartInput(input, WebRequests, buttonCode);
  UseHost(&WebHostInterface);
}

void StopWebHost() {
  if (CurrentHost() == &WebHostInterface) UseHost(nullptr);
  ResetInput();
}

void ShowWebPictures(bool shown) {
  Web.hidden = shown ? 0 : 1;
}
