// The desktop window's present, in SDL's offscreen video driver: a picture
// that did not change is neither uploaded nor drawn again, a change anywhere
// in the display memory is, and the window is still repaired when the
// window system asks for it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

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

  static void StartHost(SdlRendererChoice renderer) {
    char error[256] = {};
    SdlHostOptions options;
    options.scale = 1;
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

  // The colour of the window's pixel (0, 0), at scale 1 the picture's.
  static uint32_t WindowCorner() {
    SDL_Renderer* renderer = SDL_GetRenderer(Window());
    uint32_t pixel = 0;
    const SDL_Rect corner = {0, 0, 1, 1};
    SDL_RenderReadPixels(renderer, &corner, SDL_PIXELFORMAT_RGB888, &pixel, 4);
    return pixel & 0xFFFFFF;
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
