// Without libpng (the web build) no picture can be written.
#include "hosts/virtual/png_writer.h"

bool WritePng(const char*, const uint32_t*, int32_t, int32_t) {
  return false;
}
