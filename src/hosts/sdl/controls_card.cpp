/*
 * Composes the texts laid over the game's picture into one 240 x 320 image: the controls card, a
 * list, answer lines, a short note and a lasting line. The calls that show or hide a part store
 * its text or flag in Overlay and rebuild the whole image through Compose, while UpdateOverlay
 * ends the timed parts by the caller's clock. OverlayImage hands the image out directly;
 * DrawOverlay copies it into an SDL texture and draws that. The glyphs come from the painter given
 * to SetSdlTextPainter, and until there is one the rows are filled but carry no text.
 */
#include "hosts/sdl/controls_card.h"

#include <cstdio>
#include <cstring>

#include "hosts/sdl/picture_scale.h"
#include "hosts/sdl/sdl_key_bindings.h"

namespace {

constexpr int32_t Width = 240;
constexpr int32_t Height = 320;
// The score band's blue, behind the card's text.
constexpr uint16_t CardBlue = 0x001C;
constexpr int32_t CardTopRow = 6;
// The card's title and its closing lines are centred, the table between
// them starts at the second column.
constexpr int CardClosingLines = 2;
constexpr int32_t NoteRow = 1;
constexpr uint32_t NoteShownFor = 1000;
// The lasting line sits below the menu's rows and above the icon.
constexpr int32_t LineRow = 17;
constexpr int32_t Columns = 18;
constexpr size_t TextCap = 64;
// The scores server's answers, in the middle of the picture.
constexpr int32_t AnswerRow = 10;

// The image starts with two words, width and height, and its pixels follow from index 2. Text rows
// hold 19 bytes: 18 columns and the terminator. The changed and textureStale marks are both set by
// Compose but cleared separately, by UpdateOverlay and DrawOverlay, so neither reader takes the
// news from the other.
struct OverlayState {
  SdlTextPainter painter;
  uint8_t card;
  uint8_t noteShown;
  uint32_t noteUntil;
  char note[TextCap];
  char line[TextCap];
  uint8_t listLines;  // 0: no list
  char list[MostListLines][19];
  uint8_t answerLines;  // 0: no answer
  char answer[MostNoteLines][19];
  uint32_t answerUntil;
  uint8_t changed;
  uint8_t textureStale;
  uint32_t generation;  // counts the compositions
  SDL_Texture* texture;
  SDL_Renderer* textureRenderer;
  uint16_t image[2 + Width * Height];
  uint32_t argb[Width * Height];
};

OverlayState Overlay = {};

int32_t RowY(int32_t row) {
  return 13 * row + 2;
}

// Leaves one blue pixel row above and below the text: nine rows from row 6 have glyph cells at y
// 80..196, and the fill covers 79..197.
void FillRows(int32_t firstRow, int32_t rows) {
  const int32_t top = RowY(firstRow) - 1;
  for (int32_t y = top; y < top + 13 * rows + 2 && y < Height; ++y) {
    for (int32_t x = 0; x < Width; ++x) Overlay.image[2 + y * Width + x] = CardBlue;
  }
}

// Centred on the 13-pixel grid, as the game centres its texts.
void PaintCentred(int32_t row, const char* text) {
  if (!Overlay.painter) return;
  const int32_t length = static_cast<int32_t>(std::strlen(text));
  // "Controls" has 8 characters and starts at column (18 - 8) / 2 = 5.
  const int32_t column = length >= 18 ? 0 : (18 - length) / 2;
  Overlay.painter(Overlay.image, 13 * column, RowY(row), text);
}

void Paint(int32_t row, const char* text) {
  if (Overlay.painter) Overlay.painter(Overlay.image, 13, RowY(row), text);
}

// The text's words on rows of at most 18 columns, centred, each row on
// the card's blue; a new line starts a row, a word longer than a row is
// cut.
void PaintWrapped(int32_t firstRow, const char* text) {
  int32_t row = firstRow;
  const char* at = text;
  while (*at) {
    while (*at == ' ' || *at == '\n') ++at;
    if (!*at) break;
    const char* end = at;
    const char* cut = nullptr;
    // Looks one character past the row's 18, so that a space right behind a full row still counts
    // as a break.
    while (*end && *end != '\n' && end - at <= Columns) {
      if (*end == ' ') cut = end;
      ++end;
    }
    // A text or line that ends within the row is taken whole, in place of the last space found.
    if ((!*end || *end == '\n') && end - at <= Columns) cut = end;
    // No space in reach: the word is split after 18 characters and goes on in the next row. Since
    // leading blanks were skipped, a cut lies at least one character on and the loop always
    // advances.
    if (!cut) cut = at + Columns;
    char piece[Columns + 1];
    const size_t length = static_cast<size_t>(cut - at);
    std::memcpy(piece, at, length);
    piece[length] = 0;
    FillRows(row, 1);
    PaintCentred(row, piece);
    ++row;
    at = cut;
  }
}

// Rebuilds everything from the stored state. Later parts cover earlier ones: the list starts on
// the card's own top row, and the answers, the note and the lasting line are painted after both.
void Compose() {
  std::memset(Overlay.image, 0, sizeof Overlay.image);
  Overlay.image[0] = Width;
  Overlay.image[1] = Height;
  if (Overlay.card) {
    char lines[12][19];
    const int count = ControlsCardLines(lines, 12);
    FillRows(CardTopRow, count);
    for (int i = 0; i < count; ++i) {
      if (i == 0 || i >= count - CardClosingLines) {
        PaintCentred(CardTopRow + i, lines[i]);
      } else {
        Paint(CardTopRow + i, lines[i]);
      }
    }
  }
  if (Overlay.listLines) {
    FillRows(CardTopRow, Overlay.listLines);
    for (int i = 0; i < Overlay.listLines; ++i) {
      if (i == 0 || i == Overlay.listLines - 1) {
        PaintCentred(CardTopRow + i, Overlay.list[i]);
      } else {
        Paint(CardTopRow + i, Overlay.list[i]);
      }
    }
  }
  if (Overlay.answerLines) {
    FillRows(AnswerRow, Overlay.answerLines);
    for (int i = 0; i < Overlay.answerLines; ++i) PaintCentred(AnswerRow + i, Overlay.answer[i]);
  }
  if (Overlay.noteShown) PaintWrapped(NoteRow, Overlay.note);
  if (Overlay.line[0]) PaintWrapped(LineRow, Overlay.line);
  Overlay.changed = 1;
  Overlay.textureStale = 1;
  ++Overlay.generation;
}

// A key's name as short as the card needs it.
void AppendKeyName(char* line, size_t cap, SDL_Keycode key) {
  const char* name = key == SDLK_ESCAPE ? "Esc" : SDL_GetKeyName(key);
  if (!name || !name[0]) return;
  // The line must not be empty, as its last character is read. ButtonLine's padding ensures that:
  // "Start " ends in a space and takes the first key directly, and further keys get a space in
  // front.
  const size_t used = std::strlen(line);
  std::snprintf(line + used, cap - used, "%s%s", line[used - 1] == ' ' ? "" : " ", name);
}

// The last line: what starts a run once the card is away, by the first key
// bound to one of the buttons A to D, said as briefly as the row needs.
void StartLine(char* line, size_t cap) {
  const SdlKeyBindings bindings = CurrentSdlKeyBindings();
  const char* name = nullptr;
  for (int button = InputButtonA; button <= InputButtonD && !name; ++button) {
    if (bindings.count[button]) name = SDL_GetKeyName(bindings.keys[button][0]);
    if (name && !name[0]) name = nullptr;
  }
  if (!name) {
    std::snprintf(line, cap, "Click: play");
    return;
  }
  // The shortest form last: it is cut where it does not fit either.
  const char* const forms[] = {"%s or click: play", "%s/click: play", "%s: play"};
  // Takes the first form that fits. With a cap of 19, "Space or click: play" has 20 characters and
  // is passed over, and "Space/click: play" with 17 is used.
  for (const char* form : forms) {
    char text[TextCap];
    std::snprintf(text, sizeof text, form, name);
    const size_t length = std::strlen(text);
    if (length < cap || form == forms[2]) {
      const size_t kept = length < cap ? length : cap - 1;
      std::memcpy(line, text, kept);
      line[kept] = 0;
      return;
    }
  }
}

// Pads the label to six columns and names only the first key bound to each button; what runs past
// the cap is cut.
void ButtonLine(char* line, size_t cap, const char* what, const int* buttons, int count) {
  std::snprintf(line, cap, "%-6s", what);
  const SdlKeyBindings bindings = CurrentSdlKeyBindings();
  for (int i = 0; i < count; ++i) {
    if (bindings.count[buttons[i]]) AppendKeyName(line, cap, bindings.keys[buttons[i]][0]);
  }
}

}  // namespace

void SetSdlTextPainter(SdlTextPainter painter) {
  Overlay.painter = painter;
  // Composes again at once, so that parts already shown get their text.
  Compose();
}

// Returns how many lines were written, at most the given limit. Compose centres the first line and
// the last two, so a new table row belongs before the closing pair.
int ControlsCardLines(char lines[][19], int most) {
  const int start[] = {InputButtonA, InputButtonB, InputButtonC, InputButtonD};
  const int turn[] = {InputButtonLeft, InputButtonRight};
  int n = 0;
  auto add = [&](const char* text) {
    if (n < most) std::snprintf(lines[n++], 19, "%s", text);
  };
  add("Controls");
  if (n < most) ButtonLine(lines[n++], 19, "Start", start, 4);
  if (n < most) ButtonLine(lines[n++], 19, "Turn", turn, 2);
  add("Menu  Esc P");
  add("Full  F11");
  add("Sound M - =");
  add("Pen   mouse");
  // Any press only puts the card away; the start key then starts.
  add("Any key: close");
  if (n < most) StartLine(lines[n++], 19);
  return n;
}

void SetControlsCardShown(bool shown) {
  if ((Overlay.card != 0) == shown) return;
  Overlay.card = shown ? 1 : 0;
  Compose();
}

// A newer note replaces the one shown and starts the time again.
void ShowOverlayNote(const char* text, uint32_t now) {
  Overlay.noteShown = 1;
  std::snprintf(Overlay.note, sizeof Overlay.note, "%s", text);
  Overlay.noteUntil = now + NoteShownFor;
  Compose();
}

void ShowVolumeNote(uint32_t volume, bool soundOn, uint32_t now) {
  char text[TextCap];
  std::snprintf(text, sizeof text, soundOn ? "Volume %u" : "Volume %u\n(sound off)", volume);
  ShowOverlayNote(text, now);
}

void ShowSoundNote(bool soundOn, uint32_t now) {
  ShowOverlayNote(soundOn ? "Sound on" : "Sound off", now);
}

void SetOverlayLine(const char* text) {
  // Compares only the 63 characters that can be stored, so a longer text that was cut still counts
  // as unchanged and causes no new composition.
  if (std::strncmp(Overlay.line, text, sizeof Overlay.line - 1) == 0) return;
  std::snprintf(Overlay.line, sizeof Overlay.line, "%s", text);
  Compose();
}

// Fills the answer rows, apart from the note of ShowOverlayNote, so both can be up at once. Lines
// are cut to 18 characters, and a count of 0 clears the rows.
void ShowNote(const char* const* lines, int count, uint32_t now, uint32_t forMs) {
  Overlay.answerLines = 0;
  for (int i = 0; i < count && i < MostNoteLines; ++i) {
    std::snprintf(Overlay.answer[i], sizeof Overlay.answer[i], "%s", lines[i]);
    ++Overlay.answerLines;
  }
  Overlay.answerUntil = now + forMs;
  Compose();
}

// The list has no end time: it stays until HideList or a call with a count of 0.
void ShowList(const char lines[][19], int count) {
  Overlay.listLines = 0;
  for (int i = 0; i < count && i < MostListLines; ++i) {
    std::snprintf(Overlay.list[i], sizeof Overlay.list[i], "%s", lines[i]);
    ++Overlay.listLines;
  }
  Compose();
}

void HideList() {
  if (!Overlay.listLines) return;
  Overlay.listLines = 0;
  Compose();
}

bool IsListShown() {
  return Overlay.listLines != 0;
}

// Tells of ShowNote's answer rows only; the short note of ShowOverlayNote does not count.
bool IsNoteShown() {
  return Overlay.answerLines != 0;
}

bool UpdateOverlay(uint32_t now) {
  // The signed difference keeps working when the 32-bit clock wraps: with an end at 0xFFFFFFF0 and
  // now at 5 it is 21, so the note is over.
  if (Overlay.noteShown && static_cast<int32_t>(now - Overlay.noteUntil) >= 0) {
    Overlay.noteShown = 0;
    Compose();
  }
  if (Overlay.answerLines && static_cast<int32_t>(now - Overlay.answerUntil) >= 0) {
    Overlay.answerLines = 0;
    Compose();
  }
  // Read after the expiry checks, so the call that removes a part also reports it. Reading clears
  // the mark, so a change is reported once.
  const bool changed = Overlay.changed != 0;
  Overlay.changed = 0;
  return changed;
}

const uint16_t* OverlayImage() {
  // The width word is 0 only before the first composition.
  if (Overlay.image[0] == 0) Compose();
  return Overlay.image;
}

void DrawOverlay(SDL_Renderer* renderer, const SDL_Rect& target) {
  if (!renderer || (!Overlay.card && !Overlay.noteShown && !Overlay.line[0] && !Overlay.answerLines && !Overlay.listLines)) return;
  // A texture belongs to the renderer that made it, so another renderer needs its own.
  if (Overlay.texture && Overlay.textureRenderer != renderer) CloseOverlay();
  if (!Overlay.texture) {
    Overlay.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, Width, Height);
    if (!Overlay.texture) return;
    SDL_SetTextureBlendMode(Overlay.texture, SDL_BLENDMODE_BLEND);
    Overlay.textureRenderer = renderer;
    Overlay.textureStale = 1;
  }
  if (Overlay.textureStale) {
    // Skips the two header words; the pixels are expanded and uploaded only after a new
    // composition or for a new texture.
    ExpandOverlay(Overlay.image + 2, Overlay.argb);
    SDL_UpdateTexture(Overlay.texture, nullptr, Overlay.argb, Width * sizeof(uint32_t));
    Overlay.textureStale = 0;
  }
  SDL_RenderCopy(renderer, Overlay.texture, nullptr, &target);
}

// Drops the texture but keeps the composed image, so the next DrawOverlay can build the texture
// again from it.
void CloseOverlay() {
  if (Overlay.texture) SDL_DestroyTexture(Overlay.texture);
  Overlay.texture = nullptr;
  Overlay.textureRenderer = nullptr;
  Overlay.textureStale = 1;
}

// Unlike the changed mark, the count is not reset by reading, so several readers can each compare
// it with the value they last saw.
uint32_t OverlayGeneration() {
  return Overlay.generation;
}

bool IsOverlayShown() {
  return Overlay.card || Overlay.noteShown || Overlay.line[0] || Overlay.answerLines || Overlay.listLines;
}
