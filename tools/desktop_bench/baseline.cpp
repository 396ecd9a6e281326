// The baseline of tavoni-desktop-bench: a plain SDL2 program of our own that
// shows a 240 x 320 picture the way SDL's renderer API is meant to be used,
// at the game's pace (a frame every 38 ms, the default frame delay): a
// streaming texture updated with a new picture every frame, drawn by SDL's
// software renderer at the largest whole multiple that fits the window
// (nearest, centred, the window's pixels handed to the X server as they
// are), presented, then one sleep to the next frame.
//
//   tavoni-present-baseline [--scale N | --fullscreen] [--still]
//
// --still shows the same picture every frame (still uploaded and drawn).
#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int Width = 240;
constexpr int Height = 320;
constexpr Uint64 FrameMs = 38;

// Two pictures to alternate between: stripes that move by one pixel.
void Paint(std::vector<uint32_t>& picture, int shift) {
  for (int y = 0; y < Height; ++y) {
    for (int x = 0; x < Width; ++x) {
      const uint32_t band = static_cast<uint32_t>((x + y + shift) / 8 % 4);
      picture[static_cast<size_t>(y) * Width + x] = band * 0x3F2010u + 0x101040u;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  int scale = 3;
  bool fullscreen = false;
  bool still = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc) scale = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--fullscreen") == 0) fullscreen = true;
    else if (std::strcmp(argv[i], "--still") == 0) still = true;
  }
  if (scale < 1) scale = 1;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    SDL_Log("SDL_Init: %s", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("tavoni-baseline", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        Width * scale, Height * scale,
                                        SDL_WINDOW_RESIZABLE | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                                      Width, Height)
                                  : nullptr;
  if (!texture) {
    SDL_Log("cannot draw: %s", SDL_GetError());
    return 1;
  }
  std::vector<uint32_t> pictures[2] = {std::vector<uint32_t>(Width * Height), std::vector<uint32_t>(Width * Height)};
  Paint(pictures[0], 0);
  Paint(pictures[1], 1);
  Uint64 next = SDL_GetTicks64();
  for (uint64_t frame = 0;; ++frame) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) {
        SDL_Quit();
        return 0;
      }
    }
    const std::vector<uint32_t>& picture = pictures[still ? 0 : frame % 2];
    SDL_UpdateTexture(texture, nullptr, picture.data(), Width * 4);
    int outWidth = 0;
    int outHeight = 0;
    SDL_GetRendererOutputSize(renderer, &outWidth, &outHeight);
    int factor = outWidth / Width < outHeight / Height ? outWidth / Width : outHeight / Height;
    if (factor < 1) factor = 1;
    const SDL_Rect target = {(outWidth - Width * factor) / 2, (outHeight - Height * factor) / 2, Width * factor,
                             Height * factor};
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, &target);
    SDL_RenderPresent(renderer);
    next += FrameMs;
    const Uint64 now = SDL_GetTicks64();
    if (next > now) SDL_Delay(static_cast<Uint32>(next - now));
    else next = now;
  }
}
