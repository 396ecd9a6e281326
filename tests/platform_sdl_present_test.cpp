// The desktop window's present, in SDL's offscreen video driver: a picture
// that did not change is neither uploaded nor drawn again, a change anywhere
// in the display memory is, and the window is still repaired when the
// window system asks for it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "desktop_support.h"
#include "hosts/sdl/controls_card.h"
#include "hosts/sdl/sdl_host.h"
#include "platform/shell.h"
#include "system/gx.h"
#include "test_support.h"

namespace {

class SdlPresentTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    GXCloseDisplay();  // the virtual device's, opened by the fresh device
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
  }

  static void StartHost(SdlRendererChoice renderer, int scale = 1, PictureScaling scaling = ScalingWhole) {
    char error[256] = {};
    SdlHostOptions options;
    options.scale = scale;
    options.config.scaling = scaling;
    options.fullscreen = false;
    options.renderer = renderer;
    ASSERT_TRUE(StartSdlHost(options, error, sizeof error)) << error;
  }

  void TearDown() override {
    GXCloseDisplay();
    StopSdlHost();
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_RENDER_DRIVER");
    DeviceTest::TearDown();
  }

  // Opens the window on a display of this kind, with its first picture
  // shown and the window's own first events handled.
  void Open(DisplayKind kind) {
    StartHost(SdlRendererSoftware);
    SelectDisplayKind(kind);
    ASSERT_EQ(GXOpenDisplay(nullptr, GX_FULLSCREEN), 1);
    ASSERT_STREQ(CurrentSdlRendererName(), "software");
    Memory()[0] = 0x5A;
    Show();
    PumpHostEvents();
  }

  static uint8_t* Memory() { return const_cast<uint8_t*>(CurrentDisplayMemory().memory); }

  static void Show() {
    GXBeginDraw();
    GXEndDraw();
  }

  static SDL_Window* Window() {
    for (Uint32 id = 1; id < 64; ++id) {
      if (SDL_Window* window = SDL_GetWindowFromID(id)) return window;
    }
    return nullptr;
  }

  static void Send(SDL_WindowEventID what) {
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    event.window.windowID = SDL_GetWindowID(Window());
    SDL_PushEvent(&event);
  }

  // The window's pixels as 0x00RRGGBB, read back from the renderer or,
  // where the host draws the window's surface itself, from the surface.
  static Screenshot WindowPixels() {
    Screenshot shot;
    SDL_Window* window = Window();
    if (SDL_Renderer* renderer = SDL_GetRenderer(window)) {
      SDL_GetRendererOutputSize(renderer, &shot.width, &shot.height);
      shot.pixels.assign(static_cast<size_t>(shot.width) * shot.height, 0);
      SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB888, shot.pixels.data(), shot.width * 4);
    } else if (SDL_Surface* surface = SDL_GetWindowSurface(window)) {
      shot.width = surface->w;
      shot.height = surface->h;
      shot.pixels.assign(static_cast<size_t>(shot.width) * shot.height, 0);
      SDL_ConvertPixels(shot.width, shot.height, surface->format->format, surface->pixels, surface->pitch,
                        SDL_PIXELFORMAT_RGB888, shot.pixels.data(), shot.width * 4);
    }
    for (uint32_t& pixel : shot.pixels) pixel &= 0xFFFFFF;
    return shot;
  }

  // The colour of the window's pixel (0, 0), at scale 1 the picture's.
  static uint32_t WindowCorner() {
    const Screenshot shot = WindowPixels();
    return shot.pixels.empty() ? 0xFFFFFFFFu : shot.pixels[0];
  }

  // The window's pixels that are not the picture as it is decoded now,
  // scaled as a whole multiple at its place and black around it.
  static int32_t WrongPixels(const Screenshot& shot) {
    std::vector<uint32_t> picture(240 * 320);
    DecodeDisplay(CurrentDisplayMemory(), picture.data());
    const PictureRect placed = FitPicture(shot.width, shot.height);
    const int32_t factor = placed.width / 240;
    int32_t wrong = 0;
    for (int32_t y = 0; y < shot.height; ++y) {
      for (int32_t x = 0; x < shot.width; ++x) {
        const int32_t px = x - placed.x;
        const int32_t py = y - placed.y;
        const bool inside = px >= 0 && py >= 0 && px < placed.width && py < placed.height;
        const uint32_t expected = inside ? picture[(py / factor) * 240 + px / factor] : 0;
        wrong += shot.At(x, y) != expected;
      }
    }
    return wrong;
  }
};

}  // namespace

TEST_F(SdlPresentTest, AnUnchangedPictureIsNotUploadedAgainButAnyChangeIs) {
  for (int kind = 0; kind < DisplayKindCount; ++kind) {
    SCOPED_TRACE(DisplayKindName(static_cast<DisplayKind>(kind)));
    Open(static_cast<DisplayKind>(kind));
    const SdlPresentCounts opened = CurrentSdlPresentCounts();
    for (int frame = 0; frame < 5; ++frame) Show();
    EXPECT_EQ(CurrentSdlPresentCounts().uploads, opened.uploads);
    EXPECT_EQ(CurrentSdlPresentCounts().renders, opened.renders);

    // The memory's last byte: every kind's memory has its own size.
    Memory()[CurrentDisplayMemory().size - 1] ^= 0x81;
    Show();
    EXPECT_EQ(CurrentSdlPresentCounts().uploads, opened.uploads + 1);
    EXPECT_EQ(CurrentSdlPresentCounts().renders, opened.renders + 1);
    GXCloseDisplay();
    StopSdlHost();
  }
}

TEST_F(SdlPresentTest, AChangedPictureIsWhatTheWindowShows) {
  Open(DisplayColor);
  uint8_t* pixel = const_cast<uint8_t*>(CurrentDisplayMemory().base);
  // Pure green, then pure red, in the top-left pixel.
  pixel[0] = 0xE0;
  pixel[1] = 0x07;
  Show();
  EXPECT_EQ(WindowCorner(), 0x00FF00u);
  pixel[0] = 0x00;
  pixel[1] = 0xF8;
  Show();
  EXPECT_EQ(WindowCorner(), 0xFF0000u);
}

TEST_F(SdlPresentTest, TheWindowIsDrawnAgainWhenItAsksWithoutAnUpload) {
  Open(DisplayColor);
  const SDL_WindowEventID asks[] = {SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_SIZE_CHANGED,
                                    SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_FOCUS_LOST,
                                    SDL_WINDOWEVENT_RESTORED};
  for (SDL_WindowEventID ask : asks) {
    SCOPED_TRACE(static_cast<int>(ask));
    const SdlPresentCounts before = CurrentSdlPresentCounts();
    Send(ask);
    PumpHostEvents();
    EXPECT_EQ(CurrentSdlPresentCounts().renders, before.renders + 1);
    EXPECT_EQ(CurrentSdlPresentCounts().uploads, before.uploads);
    // Once repaired, the unchanged picture costs nothing again.
    Show();
    PumpHostEvents();
    EXPECT_EQ(CurrentSdlPresentCounts().renders, before.renders + 1);
  }

  // Several at once are one repair.
  const SdlPresentCounts before = CurrentSdlPresentCounts();
  Send(SDL_WINDOWEVENT_EXPOSED);
  Send(SDL_WINDOWEVENT_SIZE_CHANGED);
  Send(SDL_WINDOWEVENT_EXPOSED);
  PumpHostEvents();
  EXPECT_EQ(CurrentSdlPresentCounts().renders, before.renders + 1);
}

// Drawn by the host into the window's surface, frame after frame of small
// changes anywhere (only the changed part of each row is drawn again), then
// after a resize (a new surface, drawn whole): always the picture, pixel
// for pixel, at the largest whole multiple, with black around it.
TEST_F(SdlPresentTest, TheWindowsSurfaceShowsEveryChangeOfThePicturePixelForPixel) {
  StartHost(SdlRendererSoftware, 2);
  SelectDisplayKind(DisplayColor);
  ASSERT_EQ(GXOpenDisplay(nullptr, GX_FULLSCREEN), 1);
  ASSERT_STREQ(CurrentSdlRendererName(), "software");
  ASSERT_EQ(SDL_GetRenderer(Window()), nullptr) << "the host draws the surface itself";
  uint8_t* memory = const_cast<uint8_t*>(CurrentDisplayMemory().base);
  std::mt19937 random(11);
  for (size_t i = 0; i < 240 * 320 * 2; ++i) memory[i] = static_cast<uint8_t>(random());
  Show();
  PumpHostEvents();
  Screenshot shot = WindowPixels();
  ASSERT_EQ(shot.width, 480);
  EXPECT_EQ(WrongPixels(shot), 0);
  for (int frame = 0; frame < 20; ++frame) {
    // A few pixels anywhere, a row's ends, a whole row, and one pixel that
    // goes back and forth (what the window showed before it counts).
    for (int i = 0; i < 5; ++i) memory[2 * (random() % (240 * 320))] ^= 0x5A;
    memory[2 * (240 * 50 + 77)] ^= 0x81;
    memory[2 * (240 * (random() % 320))] ^= 0x0F;
    memory[2 * (240 * (random() % 320) + 239) + 1] ^= 0xF0;
    for (int x = 0; x < 480; ++x) memory[480 * (frame * 13 % 320) + x] = static_cast<uint8_t>(frame + x);
    Show();
    ASSERT_EQ(WrongPixels(WindowPixels()), 0) << "frame " << frame;
  }
  // A larger window: the same picture, three times its size, centred.
  SDL_SetWindowSize(Window(), 1000, 1100);
  PumpHostEvents();
  Show();
  shot = WindowPixels();
  ASSERT_EQ(shot.width, 1000);
  EXPECT_EQ(WrongPixels(shot), 0);
  memory[100] ^= 0xFF;
  Show();
  EXPECT_EQ(WrongPixels(WindowPixels()), 0);
}

// The overlay (the controls card's blue) lies over the picture in the
// window's surface from the next picture on, whether or not the window
// asked for a repaint meanwhile, and goes again with it.
TEST_F(SdlPresentTest, TheOverlayIsDrawnOverTheSurfacesPictureAndGoesWithIt) {
  StartHost(SdlRendererSoftware, 2);
  SelectDisplayKind(DisplayColor);
  ASSERT_EQ(GXOpenDisplay(nullptr, GX_FULLSCREEN), 1);
  Show();
  PumpHostEvents();
  const Screenshot plain = WindowPixels();
  EXPECT_EQ(WrongPixels(plain), 0);
  SetControlsCardShown(true);
  uint8_t* memory = const_cast<uint8_t*>(CurrentDisplayMemory().base);
  memory[0] ^= 0xFF;
  Show();
  const Screenshot lined = WindowPixels();
  int32_t differ = 0;
  for (size_t i = 0; i < plain.pixels.size(); ++i) differ += plain.pixels[i] != lined.pixels[i];
  EXPECT_GT(differ, 1000) << "no line over the picture";
  SetControlsCardShown(false);
  PumpHostEvents();
  EXPECT_EQ(WrongPixels(WindowPixels()), 0);
}

// scaling = fill: the picture as large as fits, as the host's sharp scaling
// draws it, black around it.
TEST_F(SdlPresentTest, FillDrawsTheLargestPictureThatFitsSharply) {
  StartHost(SdlRendererSoftware, 3, ScalingFill);
  SelectDisplayKind(DisplayColor);
  ASSERT_EQ(GXOpenDisplay(nullptr, GX_FULLSCREEN), 1);
  uint8_t* memory = const_cast<uint8_t*>(CurrentDisplayMemory().base);
  std::mt19937 random(12);
  for (size_t i = 0; i < 240 * 320 * 2; ++i) memory[i] = static_cast<uint8_t>(random());
  SDL_SetWindowSize(Window(), 1000, 1080);
  PumpHostEvents();
  Show();
  PumpHostEvents();
  const Screenshot shot = WindowPixels();
  ASSERT_EQ(shot.width, 1000);
  ASSERT_EQ(shot.height, 1080);
  const PictureRect placed = CurrentSdlPicturePlace();
  EXPECT_EQ(placed.x, 95);
  EXPECT_EQ(placed.y, 0);
  EXPECT_EQ(placed.width, 810);
  EXPECT_EQ(placed.height, 1080);
  std::vector<uint32_t> expected(static_cast<size_t>(placed.width) * placed.height);
  ASSERT_TRUE(ScaleSdlPicture(expected.data(), placed.width, placed.height, placed.width));
  int32_t wrong = 0;
  for (int32_t y = 0; y < shot.height; ++y) {
    for (int32_t x = 0; x < shot.width; ++x) {
      const bool inside = x >= placed.x && x < placed.x + placed.width;
      wrong += shot.At(x, y) != (inside ? expected[static_cast<size_t>(y) * placed.width + x - placed.x] : 0u);
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(SdlPresentTest, ThePlayersOwnRenderDriverComesBeforeTheCommandLine) {
  setenv("SDL_RENDER_DRIVER", "software", 1);
  StartHost(SdlRendererGpu);
  ASSERT_EQ(GXOpenDisplay(nullptr, GX_FULLSCREEN), 1);
  EXPECT_STREQ(CurrentSdlRendererName(), "software");
}

// The names by which the automatic choice knows an OpenGL drawn in
// software, as Mesa reports them, and real GPUs' names it must leave alone.
TEST(SdlRendererChoice, MesasSoftwareOpenGlIsKnownByItsName) {
  const struct {
    const char* name;
    bool software;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"LLVMPIPE", true},
      {"softpipe", true},
      {"Mesa swrast", true},
      {"opengl", false},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 580 Series (radeonsi, polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
      {"", false},
      {nullptr, false},
  };
  for (const auto& c : cases) EXPECT_EQ(NamesSoftwareOpenGl(c.name), c.software) << (c.name ? c.name : "(none)");
}
