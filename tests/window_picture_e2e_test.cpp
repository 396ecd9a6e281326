// The window's picture as a player sees it on a 1080p screen with a window
// manager (openbox): pixel for pixel the game's picture at 1 and 3 times
// its size and in fullscreen, while a run changes it frame after frame and
// across fullscreen switches, and with `scaling = fill` as tall as the
// screen and still sharp.
#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "desktop_support.h"
#include "hosts/sdl/window_system.h"
#include "process_support.h"
#include "test_support.h"

namespace {

const std::string MenuTour = std::string(TAVONI_TEST_DATA) + "/replays/menu-tour.tvr";

class WindowPictureTest : public DesktopTest {
 protected:
  std::string ScreenSize() const override { return "1920x1080x24"; }

  // The picture of the last frame of a replay, played headless.
  Picture LastFrameOf(const std::string& replay) {
    const std::string state = folder_ + "/last.json";
    std::string output;
    EXPECT_EQ(RunCommand({TAVONI_BINARY, "--headless", "--replay", replay, "--state", state}, Environment(), folder_,
                         60000, &output),
              0)
        << output;
    int frame = 0;
    std::sscanf(ReadText(state).c_str(), "{\n  \"frame\": %d", &frame);
    EXPECT_GT(frame, 0);
    const std::string png = folder_ + "/last.png";
    EXPECT_EQ(
        RunCommand({TAVONI_BINARY, "--headless", "--replay", replay, "--screenshot", std::to_string(frame) + ":" + png},
                   Environment(), folder_, 60000, &output),
        0)
        << output;
    Picture picture(240 * 320, 0);
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    std::vector<uint8_t> rgb;
    if (png_image_begin_read_from_file(&image, png.c_str()) && image.width == 240 && image.height == 320) {
      image.format = PNG_FORMAT_RGB;
      rgb.resize(PNG_IMAGE_SIZE(image));
      if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        for (size_t i = 0; i < picture.size(); ++i) {
          picture[i] = static_cast<uint32_t>(rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2]);
        }
      }
    }
    EXPECT_FALSE(rgb.empty()) << "no picture in " << png;
    return picture;
  }

  bool WaitForFile(const std::string& path, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    struct stat info;
    while (stat(path.c_str(), &info) != 0) {
      if (std::chrono::steady_clock::now() >= end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
  }

  // Whether a process has an OpenGL driver or Mesa's compiler mapped.
  static bool HasOpenGlLoaded(pid_t pid) {
    const std::string maps = ReadText("/proc/" + std::to_string(pid) + "/maps");
    for (const char* part : {"libGL", "libLLVM", "_dri.so", "libgallium"}) {
      if (maps.find(part) != std::string::npos) return true;
    }
    return false;
  }

  void WriteConfig(const std::string& text) {
    mkdir((config_ + "/tavoni").c_str(), 0700);
    WriteBytes(config_ + "/tavoni/tavoni.conf", std::vector<uint8_t>(text.begin(), text.end()));
  }
};

}  // namespace

// At 1x: the title, a run (every frame another picture) and the menu over
// it, each as headless.
TEST_F(WindowPictureTest, AtOneTimesARunAndTheMenuAreThePicturesPixelForPixel) {
  StartWindowManager();
  const Picture title = Headless(folder_ + "/headless", DisplayColor, {}, 3);
  const Picture menu = Headless(folder_ + "/headless", DisplayColor,
                                {{3, ScriptStep::PenDown, CornerX, CornerY}, {4, ScriptStep::PenUp, 0, 0}}, 6);
  WriteDefaultSettings();
  const Placement at = StartAndFind({"--scale", "1"}, 1);
  EXPECT_EQ(WaitForPicture(at, title, WholePicture, "one-title"), 0);
  Tool({"xdotool", "mousemove", "--sync", std::to_string(at.x + 100), std::to_string(at.y + 100)});
  PressKey("z");
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_GT(Mismatches(Shoot(), at, title, WholePicture), 0) << "no run";
  PressKey("Escape");
  EXPECT_EQ(WaitForPicture(at, menu, WholePicture, "one-menu"), 0);
}

// At 3x a replay changes the picture every frame; held at its end, the
// window shows its last frame as headless (but for the line over it), in
// the window, fullscreen, and in the window again.
TEST_F(WindowPictureTest, AtThreeTimesAndFullscreenTheLastFrameOfAReplayIsThePicturePixelForPixel) {
  StartWindowManager();
  const Picture last = LastFrameOf(MenuTour);
  const std::string state = folder_ + "/window.json";
  const Placement at = StartAndFind({"--scale", "3", "--replay", MenuTour, "--state", state}, 3);
  ASSERT_TRUE(WaitForFile(state, 90)) << "the replay did not end";
  EXPECT_EQ(WaitForPicture(at, last, AbovePauseRows, "three-above"), 0);
  EXPECT_EQ(WaitForPicture(at, last, BelowPauseRows, "three-below"), 0);

  // Fullscreen on 1920 x 1080: three times, in the middle.
  Tool({"xdotool", "mousemove", "--sync", std::to_string(at.x + 100), std::to_string(at.y + 100)});
  PressKey("F11");
  const Placement full = {(1920 - 720) / 2, (1080 - 960) / 2, 3};
  EXPECT_EQ(WaitForPicture(full, last, AbovePauseRows, "full-above"), 0);
  EXPECT_EQ(WaitForPicture(full, last, BelowPauseRows, "full-below"), 0);
  // The bars are black.
  const Screenshot shot = Shoot();
  int32_t lit = 0;
  for (int32_t y = 0; y < 1080; y += 7) {
    for (int32_t x : {0, 300, full.x - 1, full.x + 720, 1919}) lit += shot.At(x, y) != 0;
  }
  EXPECT_EQ(lit, 0);

  PressKey("F11");
  int32_t width = 0;
  int32_t height = 0;
  Placement back = at;
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(FindGameWindow(&back.x, &back.y, &width, &height));
  EXPECT_EQ(width, 720);
  EXPECT_EQ(WaitForPicture(back, last, AbovePauseRows, "back-above"), 0);
  EXPECT_EQ(WaitForPicture(back, last, BelowPauseRows, "back-below"), 0);
}

// scaling = fill, fullscreen on 1920 x 1080: the picture takes the screen's
// whole height (810 x 1080, not 720 x 960), and stays sharp: every pixel is
// the game's pixel under it, but for pixels within one pixel of an edge
// between two of the game's pixels, which may blend the two.
// Drawn by the host itself and by SDL's renderer (OpenGL, which fills with
// a texture at the next whole multiple drawn smoothly down).
TEST_F(WindowPictureTest, FillTakesTheWholeHeightOfA1080pScreenAndStaysSharp) {
  StartWindowManager();
  const Picture title = Headless(folder_ + "/headless", DisplayColor, {}, 3);
  WriteDefaultSettings();
  WriteConfig("scaling = fill\nfullscreen = yes\n");
  for (const char* renderer : {"software", "gpu"}) {
    SCOPED_TRACE(renderer);
    StartGame({"--renderer", renderer});
    constexpr int32_t Left = (1920 - 810) / 2;
    int32_t wrong = -1;
    int32_t blended = 0;
    Screenshot shot;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (wrong != 0 && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      shot = Shoot();
      if (shot.width != 1920 || shot.height != 1080) continue;
      wrong = 0;
      blended = 0;
      for (int32_t y = 0; y < 1080; ++y) {
        const double sy = (y + 0.5) * 320 / 1080;
        const int32_t py = static_cast<int32_t>(sy);
        const bool nearY = std::min(sy - py, py + 1 - sy) * 1080 / 320 < 1;
        for (int32_t x = 0; x < 1920; ++x) {
          const uint32_t got = shot.At(x, y);
          if (x < Left || x >= Left + 810) {
            wrong += got != 0;
            continue;
          }
          const double sx = (x - Left + 0.5) * 240 / 810;
          const int32_t px = static_cast<int32_t>(sx);
          const bool nearX = std::min(sx - px, px + 1 - sx) * 810 / 240 < 1;
          const uint32_t own = title[py * 240 + px];
          if (got == own) continue;
          // Near an edge: any colour between the pixels that meet there.
          bool between = nearX || nearY;
          for (int shift : {0, 8, 16}) {
            uint32_t lo = 255;
            uint32_t hi = 0;
            for (int32_t dy = nearY ? -1 : 0; dy <= (nearY ? 1 : 0); ++dy) {
              for (int32_t dx = nearX ? -1 : 0; dx <= (nearX ? 1 : 0); ++dx) {
                const int32_t nx = std::clamp(px + dx, 0, 239);
                const int32_t ny = std::clamp(py + dy, 0, 319);
                const uint32_t c = (title[ny * 240 + nx] >> shift) & 255;
                lo = std::min(lo, c);
                hi = std::max(hi, c);
              }
            }
            const uint32_t c = (got >> shift) & 255;
            between = between && c >= lo && c <= hi;
          }
          blended += between;
          wrong += !between;
        }
      }
    }
    if (wrong != 0 && shot.width)
      WritePng((std::string(::testing::TempDir()) + "tavoni-e2e-fill.png").c_str(), shot.pixels.data(), shot.width,
               shot.height);
    EXPECT_EQ(wrong, 0) << "pixels neither the picture's nor a blend at an edge";
    // The screen's top and bottom rows are the picture's first and last (where
    // those are lit), and edges did blend somewhere: it was not scaled by 3.
    int32_t lit = 0;
    int32_t litShown = 0;
    for (int32_t px = 0; px < 240; ++px) {
      const int32_t x = Left + (px * 810 + 405) / 240;
      for (int32_t py : {0, 319}) {
        if (title[py * 240 + px] == 0) continue;
        ++lit;
        litShown += shot.At(x, py ? 1079 : 0) == title[py * 240 + px];
      }
    }
    EXPECT_GT(lit, 0);
    EXPECT_EQ(litShown, lit) << "the picture does not reach the top and the bottom";
    EXPECT_GT(blended, 0);
    StopProcess(games_.back(), 5000);
    games_.clear();
  }
}

// Judged in the probing process: the verdict comes back, and the driver
// the probe loaded stays in the process that ended with it.
bool SaysSoftware(SDL_Renderer*) { return true; }
bool SaysGpu(SDL_Renderer*) { return false; }

TEST_F(WindowPictureTest, TheRenderersProbeRunsInAProcessOfItsOwn) {
  setenv("DISPLAY", display_.c_str(), 1);
  EXPECT_TRUE(AcceleratedRendererDrawsInSoftware(SaysSoftware));
  EXPECT_FALSE(AcceleratedRendererDrawsInSoftware(SaysGpu));
  EXPECT_FALSE(HasOpenGlLoaded(getpid()));
  unsetenv("DISPLAY");
}

class RenderNodeTest : public DeviceTest {};

TEST_F(RenderNodeTest, OnlyARenderNodeSaysThereMayBeAGpu) {
  const std::string dri = folder_ + "/dri";
  EXPECT_FALSE(HasRenderNode(dri.c_str()));
  mkdir(dri.c_str(), 0700);
  EXPECT_FALSE(HasRenderNode(dri.c_str()));
  WriteBytes(dri + "/card0", {});
  EXPECT_FALSE(HasRenderNode(dri.c_str()));
  WriteBytes(dri + "/renderD128", {});
  EXPECT_TRUE(HasRenderNode(dri.c_str()));
}

// Once this process has its display open, no probe would share the
// connection: the renderer is to be asked here.
TEST_F(RenderNodeTest, NoProbeOnceTheDisplayIsOpen) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  EXPECT_FALSE(AcceleratedRendererDrawsInSoftware(SaysSoftware));
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  unsetenv("SDL_VIDEODRIVER");
}

// Where the processor draws (this virtual server has no GPU), `auto` never
// loads OpenGL; `gpu` does, which shows that the look would see it.
TEST_F(WindowPictureTest, AutoLeavesNoOpenGlLoadedWhereTheProcessorDraws) {
  StartAndFind({"--scale", "1"}, 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(HasOpenGlLoaded(games_.back().pid));
  StopProcess(games_.back(), 5000);
  games_.clear();
  StartAndFind({"--scale", "1", "--renderer", "gpu"}, 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(HasOpenGlLoaded(games_.back().pid));
}
