#include "system/host.h"
#include "system/system.h"
#include "system/system_internal.h"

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
  // A later start asked for the window: show it and bring it to the front.
  if (TakeShowRequests() > 0) {
    ShowWindow(FindWindow(InstanceClassName(), nullptr), SW_SHOW);
    if (ActiveHost && ActiveHost->raiseWindow) ActiveHost->raiseWindow();
  }
}
