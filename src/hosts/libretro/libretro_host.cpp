#include "hosts/libretro/libretro_host.h"

#include "hosts/libretro/libretro_audio.h"
#include "hosts/libretro/libretro_input.h"
#include "input/host_input.h"
#include "system/host.h"

namespace {

uint32_t Clock = 0;

uint32_t LibretroTickCount() {
  return Clock;
}

// The frontend paces the runs; nothing here waits.
void LibretroSleep(uint32_t) {}

// The message drain: what the latest runs fed in is delivered.
void LibretroPump() {
  BeginInputPump();
  EndInputPump();
}

// The display memory is always there: the frontend shows it.
bool LibretroOpenDisplay() {
  return true;
}

void LibretroShow(const DisplayMemoryView&) {}

const HostInterface LibretroHostInterface = {
    "libretro", LibretroTickCount, LibretroSleep, LibretroPump, LibretroOpenDisplay, LibretroShow, nullptr, nullptr,
};

}  // namespace

void UseLibretroHost() {
  Clock = 0;
  UseHost(&LibretroHostInterface);
  ResetLibretroInput();
  UseLibretroAudio();
}

void SetLibretroClock(uint32_t ms) {
  Clock = ms;
}
