// The window's picture: drawn at the largest whole multiple that fits, with
// the overlay over it, and uploaded only when the display memory changed
// (most frames of the title and the menu are the frame before: those cost
// one compare, and the window keeps what it shows).
#include <cstring>

#include "hosts/sdl/controls_card.h"
#include "hosts/sdl/sdl_host_parts.h"

void RenderSdlPicture() {
  if (!Sdl.renderer) return;
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(Sdl.renderer, &width, &height);
  const PictureRect placed = FitPicture(width, height);
  const SDL_Rect target = {placed.x, placed.y, placed.width, placed.height};
  // The software renderer keeps the window's pixels from one present to
  // the next: the black around the picture is drawn again only when the
  // window asks for it. A GPU's renderer starts every frame anew.
  if (!Sdl.keepsPixels || Sdl.redraw || !Sdl.havePicture) {
    SDL_SetRenderDrawColor(Sdl.renderer, 0, 0, 0, 255);
    SDL_RenderClear(Sdl.renderer);
  }
  if (Sdl.havePicture) SDL_RenderCopy(Sdl.renderer, Sdl.texture, nullptr, &target);
  DrawOverlay(Sdl.renderer, target);
  SDL_RenderPresent(Sdl.renderer);
  Sdl.redraw = 0;
  ++Sdl.counts.renders;
}

namespace {

bool IsShown(const DisplayMemoryView& display) {
  return Sdl.havePicture && display.memory && display.kind == Sdl.shownKind && display.size == Sdl.shownSize &&
         std::memcmp(display.memory, Sdl.shown, display.size) == 0;
}

}  // namespace

void SdlShow(const DisplayMemoryView& display) {
  if (!Sdl.texture) return;
  if (IsShown(display)) {
    if (Sdl.redraw) RenderSdlPicture();
    return;
  }
  DecodeDisplay(display, Sdl.picture);
  SDL_UpdateTexture(Sdl.texture, nullptr, Sdl.picture, ScreenWidth * sizeof(uint32_t));
  ++Sdl.counts.uploads;
  Sdl.havePicture = 1;
  Sdl.shownKind = display.kind;
  Sdl.shownSize = display.memory && display.size <= sizeof Sdl.shown ? display.size : 0;
  if (Sdl.shownSize) std::memcpy(Sdl.shown, display.memory, Sdl.shownSize);
  RenderSdlPicture();
}

SdlPresentCounts CurrentSdlPresentCounts() {
  return Sdl.counts;
}
