/*
 * Formats a failure once, cut to 1023 bytes, and hands that same text to the error stream, the
 * message log, the stored last report and the listener, in that order.
 */
#include "system/report.h"

#include <cstdarg>
#include <cstdio>

#include "system/message_log.h"

namespace {

struct ReportState {
  void (*listener)(const char* why);
  char last[1024];  // the last report's why
};

ReportState Reports = {};

}  // namespace

void SetFailureListener(void (*listener)(const char* why)) {
  Reports.listener = listener;
}

void ReportFailure(const char* format, ...) {
  char why[1024];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(why, sizeof why, format, arguments);
  va_end(arguments);
  std::fprintf(stderr, "tavoni: %s\n", why);
  LogMessage(why);
  // Stored before the listener runs, so the listener can already read it through
  // LastReportedFailure.
  std::snprintf(Reports.last, sizeof Reports.last, "%s", why);
  if (Reports.listener) Reports.listener(why);
}

const char* LastReportedFailure() {
  return Reports.last;
}
