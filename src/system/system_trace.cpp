// The record of start-up and shut-down calls that tests read.
#include <cstring>

#include "system/system.h"
#include "system/system_internal.h"

namespace {

struct TraceRecord {
  uint8_t on;
  size_t length;
  char text[8192];
};

TraceRecord Trace = {};

}  // namespace

void ResetSystemTrace() {
  Trace.on = 0;
  Trace.length = 0;
  Trace.text[0] = 0;
}

void StartSystemTrace() {
  ResetSystemTrace();
  Trace.on = 1;
}

const char* SystemTrace() {
  return Trace.text;
}

void TraceSystemCall(const char* name) {
  if (!Trace.on) return;
  const size_t length = std::strlen(name);
  // A full record drops its oldest calls.
  if (Trace.length + length + 2 > sizeof Trace.text) {
    const size_t keep = sizeof Trace.text / 2;
    std::memmove(Trace.text, Trace.text + Trace.length - keep, keep);
    Trace.length = keep;
  }
  if (Trace.length) Trace.text[Trace.length++] = ' ';
  std::memcpy(Trace.text + Trace.length, name, length);
  Trace.length += length;
  Trace.text[Trace.length] = 0;
}
