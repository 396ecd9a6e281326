/*
 * Runs the program without a real screen, clock or input, on state held in one device record. Time
 * moves as the program reads the clock or sleeps, and each picture shown is counted and stamped
 * with it. At each pump the script receives that count and can answer with keys, pen events or a
 * close. Pictures are decoded from display memory when asked for, not stored when shown.
 */
#include "hosts/virtual/virtual_host.h"

#include <vector>

#include "hosts/virtual/png_writer.h"
#include "hosts/virtual/virtual_audio.h"
#include "platform/shell.h"
#include "system/gx.h"
#include "system/host.h"
#include "system/screen.h"
#include "system/system.h"

namespace {

struct VirtualDevice {
  uint32_t clock;
  uint32_t presents;
  uint32_t lastPresentTick;
  uint32_t previousPresentTick;
  VirtualScript script;
  void* context;
  uint8_t displayFails;
  uint32_t raises;
  uint32_t sleeps;
};

VirtualDevice Device = {};

uint32_t VirtualTickCount() {
  // Each reading returns the time and then adds a millisecond, so a loop that polls the clock
  // without sleeping still sees time pass.
  return Device.clock++;
}

void VirtualSleep(uint32_t ms) {
  Device.clock += ms;
  ++Device.sleeps;
}

void VirtualPump() {
  if (Device.script) Device.script(Device.presents, Device.context);
}

bool VirtualOpenDisplay() {
  return Device.displayFails == 0;
}

void VirtualRaise() {
  ++Device.raises;
}

void VirtualShow(const DisplayMemoryView&) {
  ++Device.presents;
  // The older stamp moves down before the new one is taken: shows at 5 and 35 leave 5 as previous
  // and 35 as last.
  Device.previousPresentTick = Device.lastPresentTick;
  Device.lastPresentTick = Device.clock;
}

const HostInterface VirtualHostInterface = {
    "virtual", VirtualTickCount, VirtualSleep, VirtualPump, VirtualOpenDisplay, VirtualShow, nullptr, VirtualRaise,
};

}  // namespace

void UseVirtualHost() {
  // This also drops the script, clock and counters, so a script must be set after this call.
  Device = VirtualDevice{};
  UseHost(&VirtualHostInterface);
  UseVirtualAudio();
}

void SetVirtualScript(VirtualScript script, void* context) {
  Device.script = script;
  Device.context = context;
}

void VirtualKey(uint32_t vk, bool down) {
  SystemKeyEvent(vk, down);
}

void VirtualPenDown(int32_t x, int32_t y) {
  PostPen(WM_LBUTTONDOWN, x, y);
}

void VirtualPenMove(int32_t x, int32_t y) {
  PostPen(WM_MOUSEMOVE, x, y);
}

void VirtualPenUp() {
  PostPen(WM_LBUTTONUP, 0, 0);
}

void VirtualCloseWindow() {
  PostMessage(FindWindow(WindowClassName, nullptr), WM_CLOSE, 0, 0);
}

void VirtualFailDisplay(bool fails) { Device.displayFails = fails ? 1 : 0; }
uint32_t VirtualRaises() { return Device.raises; }

// Unlike the host's tick count, this reading leaves the time unchanged.
uint32_t VirtualClock() { return Device.clock; }
void SetVirtualClock(uint32_t ms) { Device.clock = ms; }
uint32_t VirtualSleeps() { return Device.sleeps; }
uint32_t VirtualPresents() { return Device.presents; }
uint32_t VirtualLastPresentTick() { return Device.lastPresentTick; }
uint32_t VirtualPreviousPresentTick() { return Device.previousPresentTick; }

void VirtualPicture(uint32_t* picture) {
  DecodeDisplay(CurrentDisplayMemory(), picture);
}

bool SaveVirtualPicturePng(const char* path) {
  std::vector<uint32_t> picture(ScreenWidth * ScreenHeight);
  VirtualPicture(picture.data());
  return WritePng(path, picture.data(), ScreenWidth, ScreenHeight);
}
