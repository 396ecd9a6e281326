// The window's own scaling of the picture: whole multiples pixel for pixel
// as nearest-neighbour scaling gives them, the changed part of a row found
// exactly, and the sharp fill blending only the one pixel where two of the
// game's pixels meet.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "hosts/sdl/picture_scale.h"
#include "hosts/sdl/screen_fit.h"

namespace {

constexpr int32_t W = 240;
constexpr int32_t H = 320;
constexpr uint32_t Untouched = 0xDEADBEEFu;

std::vector<uint32_t> RandomPicture(uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint32_t> picture(W * H);
  for (uint32_t& pixel : picture) pixel = random() & 0xFFFFFFu;
  return picture;
}

uint32_t Channel(uint32_t pixel, int shift) {
  return (pixel >> shift) & 255;
}

// Whether c lies channel by channel between a and b.
bool Between(uint32_t c, uint32_t a, uint32_t b) {
  for (int shift : {0, 8, 16}) {
    const uint32_t lo = std::min(Channel(a, shift), Channel(b, shift));
    const uint32_t hi = std::max(Channel(a, shift), Channel(b, shift));
    if (Channel(c, shift) < lo || Channel(c, shift) > hi) return false;
  }
  return (c >> 24) == 0;
}

}  // namespace

TEST(PictureScale, WholeMultiplesArePixelForPixelNearestAndStayInsideTheirRows) {
  const std::vector<uint32_t> picture = RandomPicture(1);
  for (int32_t factor : {1, 2, 3, 4, 5, 7}) {
    SCOPED_TRACE(factor);
    // Rows wider than the picture, as a window's surface is: the pixels
    // beside it stay as they were.
    const ptrdiff_t pitch = W * factor + 13;
    std::vector<uint32_t> out(static_cast<size_t>(pitch) * H * factor, Untouched);
    ScaleWhole(picture.data(), factor, out.data(), pitch);
    int32_t wrong = 0;
    for (int32_t y = 0; y < H * factor; ++y) {
      for (ptrdiff_t x = 0; x < pitch; ++x) {
        const uint32_t expected = x < W * factor ? picture[(y / factor) * W + x / factor] : Untouched;
        wrong += out[y * pitch + x] != expected;
      }
    }
    EXPECT_EQ(wrong, 0);
    // Through ScalePicture, the same.
    std::vector<uint32_t> again(out.size(), Untouched);
    SharpScaler scaler;
    ScalePicture(scaler, picture.data(), W * factor, H * factor, again.data(), pitch);
    EXPECT_EQ(again, out);
  }
}

TEST(PictureScale, APartOfARowGoesIntoItsSquaresOnly) {
  const std::vector<uint32_t> picture = RandomPicture(2);
  const struct {
    int32_t x0;
    int32_t x1;
  } spans[] = {{0, 240}, {0, 1}, {239, 240}, {17, 18}, {5, 200}};
  for (int32_t factor : {1, 3, 4}) {
    for (const auto& span : spans) {
      SCOPED_TRACE(std::to_string(factor) + ": " + std::to_string(span.x0) + "-" + std::to_string(span.x1));
      const ptrdiff_t pitch = W * factor + 3;
      std::vector<uint32_t> out(static_cast<size_t>(pitch) * (factor + 1), Untouched);
      const uint32_t* row = picture.data() + 7 * W;
      ScaleWholeRow(row, factor, span.x0, span.x1, out.data(), pitch);
      int32_t wrong = 0;
      for (int32_t y = 0; y <= factor; ++y) {
        for (ptrdiff_t x = 0; x < pitch; ++x) {
          const bool inside = y < factor && x >= span.x0 * factor && x < span.x1 * factor;
          wrong += out[y * pitch + x] != (inside ? row[x / factor] : Untouched);
        }
      }
      EXPECT_EQ(wrong, 0);
    }
  }
}

TEST(PictureScale, TheChangedSpanOfARowIsFromItsFirstToItsLastChange) {
  const std::vector<uint32_t> before = RandomPicture(3);
  const struct {
    std::vector<int32_t> changed;
    int32_t x0;
    int32_t x1;
  } cases[] = {
      {{}, 0, 0}, {{0}, 0, 1}, {{239}, 239, 240}, {{10, 200}, 10, 201}, {{0, 239}, 0, 240}, {{120}, 120, 121},
  };
  for (const auto& c : cases) {
    std::vector<uint32_t> now(before.begin(), before.begin() + W);
    for (int32_t x : c.changed) now[x] ^= 0x000100u;
    int32_t x0 = -1;
    int32_t x1 = -1;
    const bool changed = ChangedSpan(now.data(), before.data(), &x0, &x1);
    EXPECT_EQ(changed, !c.changed.empty()) << c.x0;
    if (changed) {
      EXPECT_EQ(x0, c.x0);
      EXPECT_EQ(x1, c.x1);
    }
  }
}

// At sizes between whole multiples (1080 high, as on a 1080p screen; just
// above and below a multiple; smaller than the game): every pixel is the
// game's pixel under its centre, or a blend of it with its neighbour where
// that pixel lies within one pixel of the edge between them, and each such
// edge blends at most one column (one row) of the result.
TEST(PictureScale, TheFillIsSharpButForOnePixelAtEachEdge) {
  const std::vector<uint32_t> picture = RandomPicture(4);
  const struct {
    int32_t width;
    int32_t height;
  } sizes[] = {{810, 1080}, {250, 333}, {719, 959}, {721, 961}, {1440, 1920}, {180, 240}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    std::vector<uint32_t> out(static_cast<size_t>(size.width) * size.height, Untouched);
    SharpScaler scaler;
    ScalePicture(scaler, picture.data(), size.width, size.height, out.data(), size.width);
    // The source pixel under a centre, and the distance from the centre to
    // the nearest edge between source pixels, in pixels of the result.
    auto under = [](int32_t i, int32_t source, int32_t extent, double* edge) {
      const double at = (i + 0.5) * source / extent;
      const double fraction = at - static_cast<int32_t>(at);
      *edge = std::min(fraction, 1 - fraction) * extent / source;
      return static_cast<int32_t>(at);
    };
    int32_t wrong = 0;
    for (int32_t y = 0; y < size.height; ++y) {
      double edgeY = 0;
      const int32_t sy = under(y, H, size.height, &edgeY);
      for (int32_t x = 0; x < size.width; ++x) {
        double edgeX = 0;
        const int32_t sx = under(x, W, size.width, &edgeX);
        const uint32_t got = out[static_cast<size_t>(y) * size.width + x];
        const uint32_t own = picture[sy * W + sx];
        if (got == own) continue;
        // A blend: only near an edge, and of the pixels on its two sides.
        const bool nearX = edgeX < 1;
        const bool nearY = edgeY < 1;
        bool explained = false;
        for (int32_t dy = nearY ? -1 : 0; dy <= (nearY ? 1 : 0) && !explained; ++dy) {
          for (int32_t dx = nearX ? -1 : 0; dx <= (nearX ? 1 : 0) && !explained; ++dx) {
            const int32_t ny = std::min(std::max(sy + dy, 0), H - 1);
            const int32_t nx = std::min(std::max(sx + dx, 0), W - 1);
            // Blends of up to four: between the lowest and highest of them.
            uint32_t lo = 0xFFFFFFu;
            uint32_t hi = 0;
            for (uint32_t p : {own, picture[sy * W + nx], picture[ny * W + sx], picture[ny * W + nx]}) {
              for (int shift : {0, 8, 16}) {
                const uint32_t c = Channel(p, shift);
                lo = (lo & ~(255u << shift)) | (std::min(Channel(lo, shift), c) << shift);
                hi = (hi & ~(255u << shift)) | (std::max(Channel(hi, shift), c) << shift);
              }
            }
            explained = Between(got, lo, hi);
          }
        }
        wrong += !explained;
      }
    }
    EXPECT_EQ(wrong, 0);
    // One blended column per edge: the taps never blend two neighbours.
    std::vector<SharpTap> taps(static_cast<size_t>(size.width));
    SharpTaps(W, size.width, taps.data());
    for (int32_t x = 1; x < size.width; ++x) {
      const bool both = taps[x].weight && taps[x - 1].weight && taps[x].first == taps[x - 1].first;
      EXPECT_FALSE(both) << "two blended columns at the edge after source pixel " << taps[x].first;
    }
  }
}

TEST(PictureScale, FillTakesTheLargestThreeByFourThatFitsAndWholeTheLargestMultiple) {
  const struct {
    int32_t areaWidth;
    int32_t areaHeight;
    PictureScaling scaling;
    PictureRect placed;
  } cases[] = {
      {1920, 1080, ScalingFill, {555, 0, 810, 1080}},
      {1920, 1080, ScalingWhole, {600, 60, 720, 960}},
      {3840, 2160, ScalingFill, {1110, 0, 1620, 2160}},
      {720, 960, ScalingFill, {0, 0, 720, 960}},
      {800, 900, ScalingFill, {62, 0, 675, 900}},
      {600, 2000, ScalingFill, {0, 600, 600, 800}},
  };
  for (const auto& c : cases) {
    const PictureRect got = PlacePicture(c.areaWidth, c.areaHeight, c.scaling);
    EXPECT_EQ(got.x, c.placed.x) << c.areaWidth << "x" << c.areaHeight;
    EXPECT_EQ(got.y, c.placed.y) << c.areaWidth << "x" << c.areaHeight;
    EXPECT_EQ(got.width, c.placed.width) << c.areaWidth << "x" << c.areaHeight;
    EXPECT_EQ(got.height, c.placed.height) << c.areaWidth << "x" << c.areaHeight;
  }
}

TEST(PictureScale, TheOverlayCoversThePictureWhereItIsLit) {
  const std::vector<uint32_t> picture = RandomPicture(5);
  std::vector<uint16_t> overlay(W * H, 0);
  overlay[0] = 0xFFFF;   // white
  overlay[1] = 0x001C;   // the card's blue
  overlay[W * H - 1] = 0xF800;
  std::vector<uint32_t> out(W * H, Untouched);
  ComposeOverlay(picture.data(), overlay.data(), out.data());
  EXPECT_EQ(out[0], 0xFFFFFFu);
  EXPECT_EQ(out[1], 0x0000E7u);
  EXPECT_EQ(out[W * H - 1], 0xFF0000u);
  for (int32_t i = 2; i < W * H - 1; ++i) ASSERT_EQ(out[i], picture[i]) << i;
}
