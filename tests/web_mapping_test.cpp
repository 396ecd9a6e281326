// The web page's keys and pointer positions as the handheld sees them.
#include <gtest/gtest.h>

#include <cmath>

#include "hosts/web/web_mapping.h"
#include "system/system.h"

// A key with a left and a right form reports two codes, the general one first and then that of its
// side, as ShiftLeft gives VK_SHIFT and VK_LSHIFT. A name that is not mapped reports a count of 0.
TEST(WebMapping, KeysReportTheirOwnWindowsCodes) {
  const struct {
    const char* code;
    int count;
    uint32_t first;
    uint32_t second;
  } cases[] = {
      {"ArrowLeft", 1, VK_LEFT, 0},         {"ArrowRight", 1, VK_RIGHT, 0},   {"ArrowUp", 1, VK_UP, 0},
      {"ArrowDown", 1, VK_DOWN, 0},         {"KeyZ", 1, 'Z', 0},              {"KeyX", 1, 'X', 0},
      {"KeyC", 1, 'C', 0},                  {"KeyV", 1, 'V', 0},              {"KeyA", 1, 'A', 0},
      {"Digit0", 1, '0', 0},                {"Digit9", 1, '9', 0},            {"Numpad7", 1, VK_NUMPAD0 + 7, 0},
      {"F1", 1, VK_F1, 0},                  {"F11", 1, VK_F11, 0},            {"F24", 1, VK_F1 + 23, 0},
      {"ShiftLeft", 2, VK_SHIFT, VK_LSHIFT}, {"ControlRight", 2, VK_CONTROL, VK_RCONTROL},
      {"Escape", 1, VK_ESCAPE, 0},          {"Enter", 1, VK_RETURN, 0},       {"Minus", 1, VK_OEM_MINUS, 0},
      // Not keys of a keyboard, or not ones Windows names.
      {"F25", 0, 0, 0},                     {"F0", 0, 0, 0},                  {"Keya", 0, 0, 0},
      {"KeyAB", 0, 0, 0},                   {"", 0, 0, 0},                    {"MediaPlayPause", 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    uint32_t codes[2] = {0, 0};
    ASSERT_EQ(VirtualKeysOfWebKey(c.code, codes), c.count);
    // Only as many codes as the count promises are compared, so a row's unused zeros are never
    // checked.
    if (c.count > 0) {
      EXPECT_EQ(codes[0], c.first);
    }
    if (c.count > 1) {
      EXPECT_EQ(codes[1], c.second);
    }
  }
}

// Positions scale from the canvas to 240 x 320 and round down: at 480 wide a pixel spans 2 units,
// so x 1.99 is column 0 and x 2 is column 1.
TEST(WebMapping, APointTouchesThePixelWhoseAreaHoldsItAndDragsAreClamped) {
  const struct {
    const char* what;
    double x;
    double y;
    double width;
    double height;
    // With clamping, a point outside goes to the nearest edge pixel, so (-50, 900) becomes (0,
    // 319). It does not help a canvas of no size or a coordinate that is not a number.
    bool clamp;
    bool touches;
    int32_t backX;
    int32_t backY;
  } cases[] = {
      {"the top-left corner, twice the size", 0, 0, 480, 640, false, true, 0, 0},
      {"just short of the second pixel", 1.99, 3.99, 480, 640, false, true, 0, 1},
      {"on the second pixel's edge", 2, 4, 480, 640, false, true, 1, 2},
      {"the last pixel", 479.9, 639.9, 480, 640, false, true, 239, 319},
      {"a phone's fraction of a scale", 389.9, 519.9, 390, 520, false, true, 239, 319},
      {"the middle of a phone's picture", 195, 260, 390, 520, false, true, 120, 160},
      {"right of the picture", 480, 10, 480, 640, false, false, 0, 0},
      {"above the picture", 10, -0.5, 480, 640, false, false, 0, 0},
      {"dragged out to the left and below", -50, 900, 480, 640, true, true, 0, 319},
      {"dragged out to the right and above", 1e9, -1e9, 480, 640, true, true, 239, 0},
      {"a canvas of no size", 0, 0, 0, 0, true, false, 0, 0},
      {"no number", std::nan(""), 5, 480, 640, true, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts at -1, which is no pixel, so a result left unwritten cannot pass for column or row 0.
    int32_t bx = -1;
    int32_t by = -1;
    ASSERT_EQ(CanvasToBackBuffer(c.x, c.y, c.width, c.height, c.clamp, &bx, &by), c.touches);
    if (!c.touches) continue;
    EXPECT_EQ(bx, c.backX);
    EXPECT_EQ(by, c.backY);
  }
}
