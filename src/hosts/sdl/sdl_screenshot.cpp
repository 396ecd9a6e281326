/*
 * Saves the picture on show as one or two image files and puts a note about the outcome over the
 * window. The picture is decoded again from the window's copy of the display memory, so the
 * overlay is not in it. SaveSdlScreenshot then makes the folder, finds a free number for the
 * names, and writes the plain size first and the enlarged one after it. The writer is supplied by
 * the caller, and the note needs a redraw because the display memory itself has not changed.
 */
#include "hosts/sdl/sdl_screenshot.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "hosts/sdl/controls_card.h"
#include "hosts/sdl/sdl_host_parts.h"
#include "system/report.h"
#include "system/system.h"

namespace {

constexpr uint32_t SavedNoteFor = 2500;

// localtime_s takes the result first and localtime_r takes it last; both fill a caller's own
// struct instead of a shared one.
std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local = {};
#if defined(_WIN32)
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  return local;
}

bool Exists(const std::string& path) {
  return GetFileAttributes(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Makes the folder and the ones above it that are missing.
bool MakeFolder(const std::string& folder) {
  // Starts at 1 so that a leading separator never yields an empty name: "/a/b" tries "/a" and
  // then, at the end of the string, "/a/b".
  for (size_t at = 1; at <= folder.size(); ++at) {
    if (at < folder.size() && folder[at] != '/' && folder[at] != PathSeparator) continue;
    const std::string part = folder.substr(0, at);
    if (!Exists(part) && !CreateDirectory(part.c_str())) return false;
  }
  // A plain file of that name passes the loop because it exists, and is turned down here.
  return GetFileAttributes(folder.c_str()) == FILE_ATTRIBUTE_DIRECTORY;
}

// The whole scale the window shows the picture at: 1 when it is shown
// smaller, or between two whole sizes the lower one.
int32_t WindowScale() {
  int32_t width = 0;
  int32_t height = 0;
  if (!Sdl.window) return 1;
  SDL_GetWindowSizeInPixels(Sdl.window, &width, &height);
  const PictureRect placed = FitPicture(width, height);
  // Whole-number division: a picture placed 600 pixels wide gives 600 / 240 = 2, and one placed
  // 200 wide gives 0, which is raised to 1.
  const int32_t scale = placed.width / ScreenWidth;
  return scale < 1 ? 1 : scale;
}

// The picture of the display memory the window shows now.
bool PresentedPicture(uint32_t* picture) {
  const DisplayMemoryView current = CurrentDisplayMemory();
  // Kind and size must match the copy, since the current view's layout is about to be used to read
  // it.
  if (!Sdl.havePicture || !current.memory || Sdl.shownSize == 0 || current.kind != Sdl.shownKind ||
      current.size != Sdl.shownSize) {
    return false;
  }
  DisplayMemoryView shown = current;
  shown.memory = Sdl.shown;
  // base points into memory, so its offset is carried over to the copy.
  shown.base = Sdl.shown + (current.base - current.memory);
  DecodeDisplay(shown, picture);
  return true;
}

void Say(const char* first, const std::string& name, uint32_t now) {
  // The name on rows of the overlay's 18 columns.
  const std::string second = name.substr(0, 18);
  // "tavoni-2027-01-02-081500.png" splits into "tavoni-2027-01-02-" and "081500.png"; anything
  // past 36 characters is not shown.
  const std::string third = name.size() > 18 ? name.substr(18, 18) : "";
  const char* lines[3] = {first, second.c_str(), third.c_str()};
  ShowNote(lines, third.empty() ? 2 : 3, now, SavedNoteFor);
  Sdl.redraw = 1;
}

}  // namespace

bool IsScreenshotKey(const SDL_KeyboardEvent& key) {
  // Repeats are ignored, so holding the key down saves once.
  return key.type == SDL_KEYDOWN && !key.repeat && key.keysym.sym == SDLK_F12;
}

void ScalePicture(const uint32_t* picture, int32_t width, int32_t height, int32_t scale, uint32_t* out) {
  const size_t outWidth = static_cast<size_t>(width) * scale;
  for (int32_t y = 0; y < height; ++y) {
    // At width 240 and scale 3 an output row is 720 pixels, and source row y starts 3 * 720 * y
    // pixels in.
    uint32_t* row = out + static_cast<size_t>(y) * scale * outWidth;
    const uint32_t* from = picture + static_cast<size_t>(y) * width;
    for (int32_t x = 0; x < width; ++x) {
      for (int32_t i = 0; i < scale; ++i) row[static_cast<size_t>(x) * scale + i] = from[x];
    }
    // The row widened once, then copied down.
    for (int32_t i = 1; i < scale; ++i) std::memcpy(row + i * outWidth, row, outWidth * sizeof(uint32_t));
  }
}

std::string ScreenshotName(const std::tm& when, int32_t scale, int32_t number) {
  char name[96];
  std::snprintf(name, sizeof name, "tavoni-%04d-%02d-%02d-%02d%02d%02d", when.tm_year + 1900, when.tm_mon + 1,
                when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec);
  std::string out = name;
  if (number > 1) out += "-" + std::to_string(number);
  if (scale > 1) out += "-x" + std::to_string(scale);
  return out + ".png";
}

void SaveSdlScreenshot(const char* folder, SdlPictureWriter writer) {
  const uint32_t now = SDL_GetTicks();
  std::vector<uint32_t> picture(static_cast<size_t>(ScreenWidth) * ScreenHeight);
  // Leaves without a note when there is nothing to save or nowhere to save it.
  if (!writer || !folder || !folder[0] || !PresentedPicture(picture.data())) return;
  const std::string place = std::string(folder) + PathSeparator;
  if (!MakeFolder(folder)) {
    ReportFailure("the screenshot was not saved: cannot make the folder %s", folder);
    Say("Not saved:", "no folder", now);
    return;
  }
  const int32_t scale = WindowScale();
  // The first pair of names of which neither is there.
  const std::tm when = LocalNow();
  // Both names are tested under one number so that the two sizes of a picture stay a pair. With
  // scale 1 there is no second name.
  auto taken = [&](int32_t number) {
    return Exists(place + ScreenshotName(when, 1, number)) ||
           (scale > 1 && Exists(place + ScreenshotName(when, scale, number)));
  };
  int32_t number = 1;
  while (number < 1000 && taken(number)) ++number;
  const std::string name = ScreenshotName(when, 1, number);
  bool saved = writer((place + name).c_str(), picture.data(), ScreenWidth, ScreenHeight);
  // The enlarged picture is tried only once the plain one is written, and a failure of either
  // gives the "Not saved:" note.
  if (saved && scale > 1) {
    // The scale counts in both directions: 76800 pixels at scale 3 become 691200.
    std::vector<uint32_t> large(picture.size() * scale * scale);
    ScalePicture(picture.data(), ScreenWidth, ScreenHeight, scale, large.data());
    const std::string scaled = place + ScreenshotName(when, scale, number);
    saved = writer(scaled.c_str(), large.data(), ScreenWidth * scale, ScreenHeight * scale);
  }
  if (!saved) {
    ReportFailure("the screenshot %s%s was not saved", place.c_str(), name.c_str());
    Say("Not saved:", name, now);
    return;
  }
  Say("Saved", name, now);
}
