#include "system/report.h"

#include <cstdarg>
#include <cstdio>

namespace {

void (*Listener)(const char* why) = nullptr;

}  // namespace

void SetFailureListener(void (*listener)(const char* why)) {
  Listener = listener;
}

void ReportFailure(const char* format, ...) {
  char why[1024];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(why, sizeof why, format, arguments);
  va_end(arguments);
  std::fprintf(stderr, "tavoni: %s\n", why);
  if (Listener) Listener(why);
}
