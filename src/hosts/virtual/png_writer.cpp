/*
 * Turns a picture into an RGB PNG without alpha, encoding it row by row through libpng into a
 * stream on an atomic file. Success ends in the commit; failure once that file has begun abandons
 * it.
 */
#include "hosts/virtual/png_writer.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "system/atomic_write.h"

bool WritePng(const char* path, const uint32_t* pixels, int32_t width, int32_t height) {
  char why[512];
  AtomicFile target;
  if (!BeginAtomicFile(&target, path, 0644, 0, why, sizeof why)) return false;
  FILE* file = OpenAtomicFileStream(&target);
  if (!file) {
    AbandonAtomicFile(&target);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<png_byte> row(static_cast<size_t>(width) * 3);
  bool ok = png && info;
  // libpng reports an error by jumping back here with a nonzero result, so ok turns false and the
  // cleanup below still runs. The row buffer is built earlier, so such a jump skips no destructor.
  if (ok && setjmp(png_jmpbuf(png))) ok = false;
  if (ok) {
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
        // The casts keep the low eight bits: 0x00FF8040 becomes FF, 80, 40.
        row[3 * x] = static_cast<png_byte>(p >> 16);
        row[3 * x + 1] = static_cast<png_byte>(p >> 8);
        row[3 * x + 2] = static_cast<png_byte>(p);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  if (!ok) {
    std::fclose(file);
    AbandonAtomicFile(&target);
    return false;
  }
  return CloseStreamAndCommit(&target, file, why, sizeof why);
}
