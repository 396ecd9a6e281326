// The window's picture: placed as the configuration's scaling says (whole
// multiples, or as large as fits), with the overlay over it, and uploaded
// only when the display memory changed (most frames of the title and the
// menu are the frame before: those cost one compare, and the window keeps
// what it shows).
//
// Drawn by the processor, the picture is scaled by the host itself straight
// into the window's surface, and only the picture's rectangle goes to the
// window system; the black around it is drawn and sent again only when the
// window asks for it (a new surface after a resize or a fullscreen switch,
// an expose). Through SDL's renderer (a GPU), the texture is drawn at the
// picture's place every frame.
#include <cstring>
#include <vector>

#include "hosts/sdl/controls_card.h"
#include "hosts/sdl/picture_scale.h"
#include "hosts/sdl/sdl_host_parts.h"

namespace {

struct PictureState {
  // The surface last drawn whole, and its size: another one (SDL makes a
  // new one after a resize) is drawn whole again.
  SDL_Surface* surface;
  int width;
  int height;
  SharpScaler scaler;
  // The overlay's pixels as 0xFFRRGGBB (0: see-through) and the rows where
  // it shows, made again whenever the overlay changed.
  uint8_t overlayTaken;
  uint32_t overlayGeneration;
  uint8_t overlayShown;
  uint8_t overlayRows[ScreenHeight];
  uint32_t overlay[ScreenWidth * ScreenHeight];
  // The picture as it went into the surface last (the overlay over it), so
  // that only the rows' parts that changed are scaled and sent again.
  uint8_t haveDrawn;
  uint32_t drawn[ScreenWidth * ScreenHeight];
  uint32_t row[ScreenWidth];
  // The picture with the overlay, for the other ways of drawing.
  uint32_t composed[ScreenWidth * ScreenHeight];
  // The scaled picture, for a surface whose pixels are not 0x00RRGGBB.
  std::vector<uint32_t> staging;
  // The renderer's sharp fill: the picture at the next whole multiple,
  // drawn smoothly down to its place.
  SDL_Texture* multiple;
  int multipleFactor;
};

PictureState Picture = {};

PictureScaling Scaling() {
  return Sdl.options.config.scaling;
}

void TakeOverlay() {
  if (Picture.overlayTaken && Picture.overlayGeneration == OverlayGeneration()) return;
  Picture.overlayTaken = 1;
  Picture.overlayGeneration = OverlayGeneration();
  Picture.overlayShown = IsOverlayShown() ? 1 : 0;
  if (!Picture.overlayShown) return;
  ExpandOverlay(OverlayImage() + 2, Picture.overlay);
  for (int32_t y = 0; y < ScreenHeight; ++y) {
    const uint32_t* row = Picture.overlay + ScreenWidth * y;
    uint8_t shows = 0;
    for (int32_t x = 0; x < ScreenWidth; ++x) shows |= row[x] != 0;
    Picture.overlayRows[y] = shows;
  }
}

// Row y of the picture with the overlay over it.
const uint32_t* ShownRow(int32_t y) {
  const uint32_t* row = Sdl.picture + ScreenWidth * y;
  if (!Picture.overlayShown || !Picture.overlayRows[y]) return row;
  ComposeOverlayRow(row, Picture.overlay + ScreenWidth * y, Picture.row);
  return Picture.row;
}

const uint32_t* ShownPicture() {
  if (!Picture.overlayShown) return Sdl.picture;
  for (int32_t y = 0; y < ScreenHeight; ++y) {
    std::memcpy(Picture.composed + ScreenWidth * y, ShownRow(y), sizeof Picture.row);
  }
  return Picture.composed;
}

// A whole multiple into 0x00RRGGBB pixels: only the parts of rows that
// changed since the picture last drawn there (all of them when drawn whole).
// Returns the rectangle drawn, empty when nothing changed.
SDL_Rect ScaleChangedRows(uint32_t* corner, ptrdiff_t pitch, const PictureRect& placed, bool whole) {
  const int32_t factor = placed.width / ScreenWidth;
  int32_t top = ScreenHeight;
  int32_t bottom = -1;
  int32_t left = ScreenWidth;
  int32_t right = 0;
  for (int32_t y = 0; y < ScreenHeight; ++y) {
    const uint32_t* row = ShownRow(y);
    uint32_t* before = Picture.drawn + ScreenWidth * y;
    int32_t x0 = 0;
    int32_t x1 = ScreenWidth;
    if (!whole && Picture.haveDrawn && !ChangedSpan(row, before, &x0, &x1)) continue;
    ScaleWholeRow(row, factor, x0, x1, corner + pitch * factor * y, pitch);
    std::memcpy(before + x0, row + x0, static_cast<size_t>(x1 - x0) * sizeof *row);
    if (top > y) top = y;
    bottom = y;
    if (left > x0) left = x0;
    if (right < x1) right = x1;
  }
  Picture.haveDrawn = 1;
  if (bottom < 0) return SDL_Rect{0, 0, 0, 0};
  return SDL_Rect{placed.x + left * factor, placed.y + top * factor, (right - left) * factor,
                  (bottom - top + 1) * factor};
}

// Draws the picture into the surface; returns what is to be sent.
SDL_Rect ScaleInto(SDL_Surface* surface, const PictureRect& placed, bool whole) {
  uint8_t* pixels = static_cast<uint8_t*>(surface->pixels);
  const int bytes = surface->format->BytesPerPixel;
  uint8_t* corner = pixels + static_cast<ptrdiff_t>(placed.y) * surface->pitch + static_cast<ptrdiff_t>(placed.x) * bytes;
  const bool direct = surface->format->format == SDL_PIXELFORMAT_RGB888 && surface->pitch % 4 == 0;
  const int32_t factor = placed.width / ScreenWidth;
  if (direct && factor >= 1 && placed.width == factor * ScreenWidth && placed.height == factor * ScreenHeight) {
    return ScaleChangedRows(reinterpret_cast<uint32_t*>(corner), surface->pitch / 4, placed, whole);
  }
  Picture.haveDrawn = 0;
  const SDL_Rect all = {placed.x, placed.y, placed.width, placed.height};
  if (direct) {
    ScalePicture(Picture.scaler, ShownPicture(), placed.width, placed.height, reinterpret_cast<uint32_t*>(corner),
                 surface->pitch / 4);
    return all;
  }
  // Any other layout: scaled as 0x00RRGGBB, then converted into place.
  Picture.staging.resize(static_cast<size_t>(placed.width) * placed.height);
  ScalePicture(Picture.scaler, ShownPicture(), placed.width, placed.height, Picture.staging.data(), placed.width);
  SDL_ConvertPixels(placed.width, placed.height, SDL_PIXELFORMAT_RGB888, Picture.staging.data(), placed.width * 4,
                    surface->format->format, corner, surface->pitch);
  return all;
}

// False when the surface could not be had or sent (it went with a resize
// that is yet to be seen): the next repaint draws it whole.
bool RenderIntoSurface() {
  SDL_Surface* surface = SDL_GetWindowSurface(Sdl.window);
  if (!surface) return false;
  const bool whole = Sdl.redraw || !Sdl.havePicture || surface != Picture.surface || surface->w != Picture.width ||
                     surface->h != Picture.height;
  TakeOverlay();
  const PictureRect placed = PlacePicture(surface->w, surface->h, Scaling());
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  if (whole) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  SDL_Rect sent = {0, 0, 0, 0};
  if (Sdl.havePicture && placed.x >= 0 && placed.y >= 0) sent = ScaleInto(surface, placed, whole);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (whole) sent = SDL_Rect{0, 0, surface->w, surface->h};
  Picture.surface = nullptr;
  if (sent.w > 0 && SDL_UpdateWindowSurfaceRects(Sdl.window, &sent, 1) != 0) {
    Picture.haveDrawn = 0;
    return false;
  }
  Picture.surface = surface;
  Picture.width = surface->w;
  Picture.height = surface->h;
  return true;
}

// The next whole multiple above the place, as a texture the picture and
// the overlay are drawn into sharply; nullptr where the renderer has no
// such textures.
SDL_Texture* MultipleFor(const PictureRect& placed) {
  const int byWidth = (placed.width + ScreenWidth - 1) / ScreenWidth;
  const int byHeight = (placed.height + ScreenHeight - 1) / ScreenHeight;
  const int factor = byWidth > byHeight ? byWidth : byHeight;
  if (Picture.multiple && Picture.multipleFactor == factor) return Picture.multiple;
  if (Picture.multiple) SDL_DestroyTexture(Picture.multiple);
  Picture.multiple = nullptr;
  if (!SDL_RenderTargetSupported(Sdl.renderer)) return nullptr;
  Picture.multiple = SDL_CreateTexture(Sdl.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                       ScreenWidth * factor, ScreenHeight * factor);
  if (!Picture.multiple) return nullptr;
  SDL_SetTextureScaleMode(Picture.multiple, SDL_ScaleModeLinear);
  Picture.multipleFactor = factor;
  return Picture.multiple;
}

void RenderWithRenderer() {
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(Sdl.renderer, &width, &height);
  const PictureRect placed = PlacePicture(width, height, Scaling());
  const SDL_Rect target = {placed.x, placed.y, placed.width, placed.height};
  // SDL's software renderer (asked for by SDL_RENDER_DRIVER) keeps the
  // window's pixels from one present to the next; a GPU's starts anew.
  if (!Sdl.keepsPixels || Sdl.redraw || !Sdl.havePicture) {
    SDL_SetRenderDrawColor(Sdl.renderer, 0, 0, 0, 255);
    SDL_RenderClear(Sdl.renderer);
  }
  const bool whole = placed.width % ScreenWidth == 0 && placed.width / ScreenWidth * ScreenHeight == placed.height;
  SDL_Texture* multiple = whole || !Sdl.havePicture ? nullptr : MultipleFor(placed);
  if (multiple && SDL_SetRenderTarget(Sdl.renderer, multiple) == 0) {
    const SDL_Rect all = {0, 0, ScreenWidth * Picture.multipleFactor, ScreenHeight * Picture.multipleFactor};
    SDL_RenderCopy(Sdl.renderer, Sdl.texture, nullptr, &all);
    DrawOverlay(Sdl.renderer, all);
    SDL_SetRenderTarget(Sdl.renderer, nullptr);
    SDL_RenderCopy(Sdl.renderer, multiple, nullptr, &target);
  } else {
    if (Sdl.havePicture) SDL_RenderCopy(Sdl.renderer, Sdl.texture, nullptr, &target);
    DrawOverlay(Sdl.renderer, target);
  }
  SDL_RenderPresent(Sdl.renderer);
}

bool IsShown(const DisplayMemoryView& display) {
  return Sdl.havePicture && display.memory && display.kind == Sdl.shownKind && display.size == Sdl.shownSize &&
         std::memcmp(display.memory, Sdl.shown, display.size) == 0;
}

}  // namespace

void RenderSdlPicture() {
  if (Sdl.drawsSurface) {
    if (!Sdl.window) return;
    if (!RenderIntoSurface()) {
      Sdl.redraw = 1;
      return;
    }
  } else {
    if (!Sdl.renderer) return;
    RenderWithRenderer();
  }
  Sdl.redraw = 0;
  ++Sdl.counts.renders;
}

void SdlShow(const DisplayMemoryView& display) {
  if (!Sdl.window || (!Sdl.drawsSurface && !Sdl.texture)) return;
  if (IsShown(display)) {
    if (Sdl.redraw) RenderSdlPicture();
    return;
  }
  DecodeDisplay(display, Sdl.picture);
  if (Sdl.texture) SDL_UpdateTexture(Sdl.texture, nullptr, Sdl.picture, ScreenWidth * sizeof(uint32_t));
  ++Sdl.counts.uploads;
  Sdl.havePicture = 1;
  Sdl.shownKind = display.kind;
  Sdl.shownSize = display.memory && display.size <= sizeof Sdl.shown ? display.size : 0;
  if (Sdl.shownSize) std::memcpy(Sdl.shown, display.memory, Sdl.shownSize);
  RenderSdlPicture();
}

bool SdlDrawingSize(int* width, int* height) {
  *width = 0;
  *height = 0;
  if (Sdl.renderer) SDL_GetRendererOutputSize(Sdl.renderer, width, height);
  else if (Sdl.drawsSurface && Sdl.window) SDL_GetWindowSizeInPixels(Sdl.window, width, height);
  return *width > 0 && *height > 0;
}

PictureRect SdlPicturePlace(int width, int height) {
  return PlacePicture(width, height, Scaling());
}

void CloseSdlPicture() {
  if (Picture.multiple) SDL_DestroyTexture(Picture.multiple);
  Picture.multiple = nullptr;
  Picture.multipleFactor = 0;
  Picture.surface = nullptr;
  Picture.haveDrawn = 0;
  Picture.overlayTaken = 0;
}

PictureRect CurrentSdlPicturePlace() {
  int width = 0;
  int height = 0;
  if (!Sdl.window || !SdlDrawingSize(&width, &height)) return PictureRect{0, 0, 0, 0};
  return SdlPicturePlace(width, height);
}

const uint32_t* CurrentSdlPicture() {
  return Sdl.window && Sdl.havePicture ? Sdl.picture : nullptr;
}

bool ScaleSdlPicture(uint32_t* pixels, int32_t width, int32_t height, ptrdiff_t pitch) {
  const uint32_t* picture = CurrentSdlPicture();
  if (!picture || !pixels || width < 1 || height < 1 || pitch < width) return false;
  ScalePicture(Picture.scaler, picture, width, height, pixels, pitch);
  return true;
}

SdlPresentCounts CurrentSdlPresentCounts() {
  return Sdl.counts;
}
