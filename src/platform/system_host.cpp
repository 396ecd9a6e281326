/*
 * Forwards ticks, sleeps and event pumping to one borrowed host; until UseHost sets it, ticks read
 * 0 and the others do nothing.
 */
#include "platform/host.h"
#include "platform/system.h"

namespace {
const HostInterface* ActiveHost = nullptr;
}

void UseHost(const HostInterface* host) {
  ActiveHost = host;
}

const HostInterface* CurrentHost() {
  return ActiveHost;
}

DWORD GetTickCount() {
  return ActiveHost ? ActiveHost->tickCount() : 0;
}

void Sleep(DWORD ms) {
  if (ActiveHost) ActiveHost->sleep(ms);
}

void PumpHostEvents() {
  if (ActiveHost) ActiveHost->pumpEvents();
}
