/*
 * Prints one formatted failure line to stderr, cutting the reason off after 1023 characters.
 */
#include "system/report.h"

#include <cstdarg>
#include <cstdio>

void ReportFailure(const char* format, ...) {
  char why[1024];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(why, sizeof why, format, arguments);
  va_end(arguments);
  std::fprintf(stderr, "tavoni: %s\n", why);
}
