#include "app/save_state.h"

#ifndef __EMSCRIPTEN__
#include <zlib.h>
#endif

#include <cstring>
#include <type_traits>

#include "app/replay_format.h"
#include "game/chain.h"
#include "game/bird.h"
#include "game/creatures.h"
#include "game/effects.h"
#include "game/items.h"
#include "game/main_loop.h"
#include "game/overlays.h"
#include "game/random.h"
#include "gfx/blitter.h"
#include "platform/frame_account.h"
#include "platform/shell.h"
#include "settings/settings.h"
#include "sound/sound.h"
#include "system/system.h"

FrontendLoopRecord FrontendLoop = {};

namespace {

// One variable or table of the state: elements of 1, 2 or 4 bytes, kept
// little-endian whatever the processor, each within low..high (the values
// the game can give it; a state with any other is refused).
struct StateField {
  const char* name;
  void* address;
  uint32_t elementBytes;
  uint32_t count;
  bool isSigned;
  int64_t low;
  int64_t high;
};

template <typename T>
constexpr StateField Field(const char* name, T& variable, int64_t low, int64_t high) {
  static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4, "whole integers of 1, 2 or 4 bytes");
  return StateField{name, &variable, sizeof(T), 1, std::is_signed<T>::value, low, high};
}

template <typename T, size_t N>
constexpr StateField Field(const char* name, T (&table)[N], int64_t low, int64_t high) {
  static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4, "whole integers of 1, 2 or 4 bytes");
  return StateField{name, table, sizeof(T), static_cast<uint32_t>(N), std::is_signed<T>::value, low, high};
}

#define STATE_FIELD(variable, low, high) Field(#variable, variable, (low), (high))

// A slot table is its parallel arrays and nothing else; a new array must be
// added to the fields below (and the version raised).
static_assert(sizeof(CreatureTableArrays) == CreatureSlots * (1 + 5 * 4), "the creature table's arrays");
static_assert(sizeof(ItemTableArrays) == ItemSlots * (1 + 2 * 4), "the item table's arrays");
static_assert(sizeof(ShotTableArrays) == ShotSlots * (1 + 4 * 4), "the shot table's arrays");
static_assert(sizeof(DebrisTableArrays) == DebrisSlots * (1 + 6 * 4), "the debris table's arrays");
static_assert(sizeof(PopupTableArrays) == PopupSlots * (1 + 3 * 4), "the popup table's arrays");
static_assert(sizeof(StarFieldArrays) == StarCount * 2 * 4, "the star field's arrays");
static_assert(sizeof(PenState) == 5 * 4, "the pen state: four positions and the down flag");
static_assert(sizeof(EffectVoiceArrays) == EffectVoiceCount * (1 + 4 + 4 + 2), "the effect voices' arrays");

// The key state's tables are the system's; they are reached through its
// accessors, so they are copied in and out of these.
uint8_t KeyDownCopy[256];
uint8_t KeyLatchCopy[256];

// Counts that only ever grow by a little (the score, the power, the level):
// far beyond any run, and far enough below the end of 32 bits that the
// frames after a load cannot run past it.
constexpr int64_t MostCount = 1 << 30;
constexpr int64_t Fastest = 4 + MostCount;  // the bird's speed: 4 + SpeedBonus
constexpr int64_t LowestPen = ReplayLowestPenCoordinate;
constexpr int64_t HighestPen = ReplayHighestPenCoordinate;
constexpr int64_t Whole32 = 0xFFFFFFFFll;
// The frame account keeps at most one frame's time after a run, at the
// longest wait a record can hold.
constexpr int64_t MostOwed = FrameTimeOf(255);

// Every range is what the game's own rules leave at the end of a frame: the
// bird within one sprite of the screen after its wrap, creatures and items
// where the free-spot search and their moves keep them (0 in a slot never
// used, and a freed slot keeps where its thing was last), timers up to the
// longest their causes set, sheet positions inside the sprite sheet. The
// numbers: the bird's 12 frames of wing beat and its blink of 20 at a
// run's start; the bar's 240 frames less the one it counts down; a quake's
// 40; "Great"'s 60 of bonus and flicker; the creatures' field 0..224 x
// 16..304 and the search's 0..223 x 16..303; a flyer's 3 a frame past the
// right edge and a falling turner's 8 past the bottom; a shot's 0..236 x
// 0..316; a debris piece's 12..15 frames, its speeds and its corner in the
// sheet (a sprite's plus up to 7); a popup's 17 frames, its place and its
// value (at most 7 for a rammed creature's kind, 20 for the chain, 2); a
// message's 8 frames.
constexpr StateField Fields[] = {
    // The main loop, the stylus tracker and this frame's key poll.
    STATE_FIELD(GameState, Title, Menu), STATE_FIELD(StylusPhase, Idle, Released), STATE_FIELD(StylusTap, 0, 1),
    STATE_FIELD(StylusX, LowestPen, HighestPen), STATE_FIELD(StylusY, LowestPen, HighestPen),
    STATE_FIELD(MenuReturnState, Title, GameOver), STATE_FIELD(ButtonLatch, 0, 1), STATE_FIELD(AnyButton, 0, 1),
    STATE_FIELD(KeyPressed, 0, 1),
    // The random generator.
    STATE_FIELD(RandomState, 0, Whole32),
    // The bird.
    STATE_FIELD(PlayerX, -16, ScreenWidth), STATE_FIELD(PlayerY, 0, ScreenHeight), STATE_FIELD(PlayerDir, DirUp, DirLeft),
    STATE_FIELD(PlayerDX, -Fastest, Fastest), STATE_FIELD(PlayerDY, -Fastest, Fastest), STATE_FIELD(PlayerAnim, 0, 3),
    STATE_FIELD(PlayerFrame, 0, 11), STATE_FIELD(TurnRightLatch, 0, 1), STATE_FIELD(TurnLeftLatch, 0, 1),
    STATE_FIELD(SpeedBonus, 0, MostCount), STATE_FIELD(Power, 0, MostCount), STATE_FIELD(HurtCooldown, 0, 20),
    STATE_FIELD(MutekiTimer, 0, 239), STATE_FIELD(ShakeTimer, 0, 40), STATE_FIELD(PlayerDead, 0, 1),
    // The creatures and their schedule.
    STATE_FIELD(CreatureTable.Kind, NoCreature, Wanderer), STATE_FIELD(CreatureTable.X, 0, 224),
    STATE_FIELD(CreatureTable.Y, 0, 304), STATE_FIELD(CreatureTable.Dir, -1, Wanderer),
    STATE_FIELD(CreatureTable.Count, -1, 15), STATE_FIELD(CreatureTable.Frame, 0, 31), STATE_FIELD(SpotX, 0, 223),
    STATE_FIELD(SpotY, 0, 303), STATE_FIELD(Level, 0, MostCount), STATE_FIELD(WaveTimer, 0, 169),
    // The items, the chain and the score.
    STATE_FIELD(ItemTable.Kind, NoItem, Rush), STATE_FIELD(ItemTable.X, -16, ScreenWidth + 2),
    STATE_FIELD(ItemTable.Y, 0, ScreenHeight + 8), STATE_FIELD(Score, 0, MostCount),
    STATE_FIELD(LinkCount, 0, LongestChain), STATE_FIELD(PendingLinks, 0, 127), STATE_FIELD(NoLinkFrames, -128, 127),
    STATE_FIELD(LinkPicture, 0, 15), STATE_FIELD(GatherActive, 0, 1), STATE_FIELD(PendingFlyers, 0, 127),
    STATE_FIELD(RushTimer, 0, MostCount), STATE_FIELD(BonusTimer, 0, 60), STATE_FIELD(LinkSeen, 0, 1),
    // Shots, debris and popups.
    STATE_FIELD(ShotTable.Active, 0, 1), STATE_FIELD(ShotTable.X, 0, 236), STATE_FIELD(ShotTable.Y, 0, 316),
    STATE_FIELD(ShotTable.DX, -4, 4), STATE_FIELD(ShotTable.DY, -4, 4), STATE_FIELD(DebrisTable.Life, 0, 15),
    STATE_FIELD(DebrisTable.X, -14, ScreenWidth + 2), STATE_FIELD(DebrisTable.Y, 0, ScreenHeight + 2),
    STATE_FIELD(DebrisTable.DX, -4, 4), STATE_FIELD(DebrisTable.DY, -9, 7),
    STATE_FIELD(DebrisTable.SheetX, 0, 247), STATE_FIELD(DebrisTable.SheetY, 0, 55),
    STATE_FIELD(PopupTable.Life, 0, 17), STATE_FIELD(PopupTable.X, 0, 232), STATE_FIELD(PopupTable.Y, 0, 312),
    STATE_FIELD(PopupTable.Value, 0, 29),
    // The starfield and the message line.
    STATE_FIELD(StarField.X, 0, 235), STATE_FIELD(StarField.Y, 0, ScreenHeight), STATE_FIELD(StarFlickerTimer, 0, 60),
    STATE_FIELD(MessageText, -128, 127), STATE_FIELD(MessageTimer, 0, 8),
    // The sound rules and the effect voices.
    STATE_FIELD(SoundAllowance, 0, 4), STATE_FIELD(EffectVoices.Sound, -1, SoundCount - 1),
    STATE_FIELD(EffectVoices.Position, 0, MostCount), STATE_FIELD(EffectVoices.Rate, 0, HighestEffectRate),
    STATE_FIELD(EffectVoices.Volume, 0, LoudestEffectVolume), STATE_FIELD(NextEffectVoice, 0, EffectVoiceCount - 1),
    // The pen as the window procedure keeps it, and the key state.
    STATE_FIELD(PlatformState.pen.downX, LowestPen, HighestPen),
    STATE_FIELD(PlatformState.pen.downY, LowestPen, HighestPen),
    STATE_FIELD(PlatformState.pen.moveX, LowestPen, HighestPen),
    STATE_FIELD(PlatformState.pen.moveY, LowestPen, HighestPen), STATE_FIELD(PlatformState.pen.isDown, 0, 1),
    STATE_FIELD(KeyDownCopy, 0, 1), STATE_FIELD(KeyLatchCopy, 0, 1),
    // The frontend loop.
    STATE_FIELD(FrontendLoop.owed, 0, MostOwed), STATE_FIELD(FrontendLoop.runs, 0, Whole32),
    STATE_FIELD(FrontendLoop.audioCarry, 0, RunsPerSecond - 1), STATE_FIELD(FrontendLoop.journalFrames, 0, Whole32),
    STATE_FIELD(FrontendLoop.playingReplay, 0, 1),
};

#undef STATE_FIELD

constexpr size_t FieldCount = sizeof Fields / sizeof Fields[0];

constexpr size_t FieldBytes() {
  size_t total = 0;
  for (const StateField& field : Fields) total += static_cast<size_t>(field.elementBytes) * field.count;
  return total;
}

// Magic, version, two bytes left at 0, the size, then the fields, the
// settings record and the BackBuffer, then the CRC-32 of all before it.
constexpr size_t HeaderBytes = 4 + 2 + 2 + 4;
constexpr size_t BackBufferBytes = static_cast<size_t>(BackBufferPixels) * 2;
constexpr size_t StateBytes = HeaderBytes + FieldBytes() + SaveRecordBytes + BackBufferBytes + 4;
// A change of this size is a change of the layout: raise SaveStateVersion
// with it.
static_assert(StateBytes == 160910, "the layout of version 2");

void Put(uint8_t*& out, uint32_t value, uint32_t bytes) {
  for (uint32_t i = 0; i < bytes; ++i) *out++ = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t Get(const uint8_t*& in, uint32_t bytes) {
  uint32_t value = 0;
  for (uint32_t i = 0; i < bytes; ++i) value |= static_cast<uint32_t>(*in++) << (8 * i);
  return value;
}

void PutElement(uint8_t*& out, const uint8_t* element, uint32_t bytes) {
  uint32_t value = 0;
  if (bytes == 1) value = element[0];
  if (bytes == 2) {
    uint16_t v;
    std::memcpy(&v, element, 2);
    value = v;
  }
  if (bytes == 4) std::memcpy(&value, element, 4);
  Put(out, value, bytes);
}

void GetElement(const uint8_t*& in, uint8_t* element, uint32_t bytes) {
  const uint32_t value = Get(in, bytes);
  if (bytes == 1) element[0] = static_cast<uint8_t>(value);
  if (bytes == 2) {
    const uint16_t v = static_cast<uint16_t>(value);
    std::memcpy(element, &v, 2);
  }
  if (bytes == 4) std::memcpy(element, &value, 4);
}

// Where each field starts in a state.
struct FieldOffsets {
  size_t at[FieldCount];
};

constexpr FieldOffsets Offsets() {
  FieldOffsets offsets = {};
  size_t at = HeaderBytes;
  for (size_t i = 0; i < FieldCount; ++i) {
    offsets.at[i] = at;
    at += static_cast<size_t>(Fields[i].elementBytes) * Fields[i].count;
  }
  return offsets;
}

constexpr FieldOffsets FieldAt = Offsets();

// The value of a field's element in a state's bytes, with the sign of its
// variable.
int64_t StateValue(const uint8_t* data, size_t field, uint32_t element) {
  const StateField& f = Fields[field];
  const uint8_t* in = data + FieldAt.at[field] + static_cast<size_t>(element) * f.elementBytes;
  const uint32_t raw = Get(in, f.elementBytes);
  if (!f.isSigned) return raw;
  const uint32_t sign = 1u << (8 * f.elementBytes - 1);
  return static_cast<int64_t>(raw ^ sign) - static_cast<int64_t>(sign);
}

// The field that holds the variable at address.
size_t FieldOf(const void* address) {
  for (size_t i = 0; i < FieldCount; ++i) {
    if (Fields[i].address == address) return i;
  }
  return FieldCount;
}

// The name of the first field with a value outside its range, or nullptr.
const char* FieldOutOfRange(const uint8_t* data) {
  for (size_t i = 0; i < FieldCount; ++i) {
    for (uint32_t e = 0; e < Fields[i].count; ++e) {
      const int64_t value = StateValue(data, i, e);
      if (value < Fields[i].low || value > Fields[i].high) return Fields[i].name;
    }
  }
  return nullptr;
}

bool IsGameState(int64_t state) {
  return state == Title || state == Playing || state == GameOver || state == Menu;
}

// What the ranges alone do not say: the rules between fields that the
// frames after a load rely on. The rule broken, or nullptr.
const char* FieldsDisagree(const uint8_t* data) {
  const int64_t state = StateValue(data, FieldOf(&GameState), 0);
  if (!IsGameState(state)) return "GameState";
  // The level is 0 only before the first run (the title, or the menu over
  // it); a run starts it at 6, and the schedule draws below half of it.
  const int64_t level = StateValue(data, FieldOf(&Level), 0);
  const int64_t returnTo = StateValue(data, FieldOf(&MenuReturnState), 0);
  const bool beforeFirstRun = state == Title || (state == Menu && returnTo == Title);
  if (level < 6 && !(level == 0 && beforeFirstRun)) return "Level";
  // A creature still sparkling in becomes a kind that moves after at most
  // nine frames.
  const size_t kinds = FieldOf(CreatureTable.Kind);
  const size_t pending = FieldOf(CreatureTable.Dir);
  const size_t counts = FieldOf(CreatureTable.Count);
  for (uint32_t i = 0; i < CreatureSlots; ++i) {
    if (StateValue(data, kinds, i) != Appearing) continue;
    const int64_t becomes = StateValue(data, pending, i);
    if (becomes < Obstacle || becomes == Appearing) return "CreatureTable.Dir";
    const int64_t count = StateValue(data, counts, i);
    if (count < 0 || count > 8) return "CreatureTable.Count";
  }
  // The message is a text.
  const size_t message = FieldOf(MessageText);
  for (uint32_t i = 0; i < sizeof MessageText; ++i) {
    if (StateValue(data, message, i) == 0) return nullptr;
  }
  return "MessageText";
}

// The BackBuffer's pixels, little-endian.
void PutPixels(uint8_t* out) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  std::memcpy(out, BackBuffer, BackBufferBytes);
#else
  for (int32_t i = 0; i < BackBufferPixels; ++i) Put(out, BackBuffer[i], 2);
#endif
}

void GetPixels(const uint8_t* in) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  std::memcpy(BackBuffer, in, BackBufferBytes);
#else
  for (int32_t i = 0; i < BackBufferPixels; ++i) BackBuffer[i] = static_cast<uint16_t>(Get(in, 2));
#endif
}

// The settings record of a state gives the frame delay (it changes the
// game) and a high score, which counts only when it is higher than the
// player's; the key codes, the sound switch and the rest stay the player's.
void TakeSettings(const uint8_t* in, SaveStateRecordUse use) {
  SaveRecordLayout state;
  DecodeSaveRecord(in, state);
  if (use == TakeTheStatesRecord) {
    SaveRecord = state;
    return;
  }
  SaveRecord.wait = state.wait;
  if (state.highScore > SaveRecord.highScore) SaveRecord.highScore = state.highScore;
}

void Decode(const uint8_t* data, SaveStateRecordUse use) {
  const uint8_t* in = data + HeaderBytes;
  for (const StateField& field : Fields) {
    uint8_t* element = static_cast<uint8_t*>(field.address);
    for (uint32_t i = 0; i < field.count; ++i, element += field.elementBytes) GetElement(in, element, field.elementBytes);
  }
  TakeSettings(in, use);
  in += SaveRecordBytes;
  GetPixels(in);
  std::memcpy(KeyDownStates(), KeyDownCopy, sizeof KeyDownCopy);
  std::memcpy(KeyLatchStates(), KeyLatchCopy, sizeof KeyLatchCopy);
  RestoreEffectVoices();
}

// The frontend loop's record of a state, read without taking it.
FrontendLoopRecord PeekLoop(const uint8_t* data) {
  FrontendLoopRecord loop = {};
  loop.owed = static_cast<uint32_t>(StateValue(data, FieldOf(&FrontendLoop.owed), 0));
  loop.runs = static_cast<uint32_t>(StateValue(data, FieldOf(&FrontendLoop.runs), 0));
  loop.audioCarry = static_cast<uint32_t>(StateValue(data, FieldOf(&FrontendLoop.audioCarry), 0));
  loop.journalFrames = static_cast<uint32_t>(StateValue(data, FieldOf(&FrontendLoop.journalFrames), 0));
  loop.playingReplay = static_cast<uint8_t>(StateValue(data, FieldOf(&FrontendLoop.playingReplay), 0));
  return loop;
}

#ifdef __EMSCRIPTEN__
// The web build has no zlib: the sum is the replays' own CRC-32, the same
// one (a page keeps a state only every few hundred frames).
uint32_t StateCrc(const uint8_t* data) {
  return Crc32(0, data, StateBytes - 4);
}
#else
// The CRC-32 of a state is that of its fields (and header and record)
// combined with that of its pixels. The pixels' CRC is kept with a copy of
// the pixels it was made for: a frontend that saves and loads every frame
// (run-ahead, rewind) mostly seals and checks the same picture again, and
// a comparison costs a tenth of the CRC.
constexpr size_t PixelsAt = StateBytes - 4 - BackBufferBytes;
uint8_t SealedPixels[BackBufferBytes];
uint32_t SealedPixelsCrc = 0;
bool HaveSealedPixels = false;
const uLong AfterPixels = crc32_combine_gen(static_cast<z_off_t>(BackBufferBytes));

uint32_t PixelsCrc(const uint8_t* pixels) {
  if (!HaveSealedPixels || std::memcmp(pixels, SealedPixels, BackBufferBytes) != 0) {
    SealedPixelsCrc = static_cast<uint32_t>(crc32(0, pixels, static_cast<uInt>(BackBufferBytes)));
    std::memcpy(SealedPixels, pixels, BackBufferBytes);
    HaveSealedPixels = true;
  }
  return SealedPixelsCrc;
}

uint32_t StateCrc(const uint8_t* data) {
  const uLong fields = crc32(0, data, static_cast<uInt>(PixelsAt));
  return static_cast<uint32_t>(crc32_combine_op(fields, PixelsCrc(data + PixelsAt), AfterPixels));
}
#endif

}  // namespace

size_t SaveStateSize() {
  return StateBytes;
}

size_t SaveStateFieldCount() {
  return FieldCount;
}

const char* SaveStateFieldName(size_t index) {
  return index < FieldCount ? Fields[index].name : nullptr;
}

SaveStateFieldPlace SaveStateField(size_t index) {
  if (index >= FieldCount) return SaveStateFieldPlace{};
  const StateField& f = Fields[index];
  return SaveStateFieldPlace{f.name, FieldAt.at[index], f.elementBytes, f.count, f.isSigned, f.low, f.high};
}

bool WriteSaveState(uint8_t* data, size_t size) {
  if (!data || size < StateBytes || !BackBuffer) return false;
  std::memcpy(KeyDownCopy, KeyDownStates(), sizeof KeyDownCopy);
  std::memcpy(KeyLatchCopy, KeyLatchStates(), sizeof KeyLatchCopy);
  CaptureEffectVoices();
  uint8_t* out = data;
  std::memcpy(out, SaveStateMagic, 4);
  out += 4;
  Put(out, SaveStateVersion, 2);
  Put(out, 0, 2);
  Put(out, static_cast<uint32_t>(StateBytes), 4);
  for (const StateField& field : Fields) {
    const uint8_t* element = static_cast<const uint8_t*>(field.address);
    for (uint32_t i = 0; i < field.count; ++i, element += field.elementBytes) PutElement(out, element, field.elementBytes);
  }
  EncodeSaveRecord(SaveRecord, out);
  out += SaveRecordBytes;
  PutPixels(out);
  out += BackBufferBytes;
  Put(out, StateCrc(data), 4);
  return true;
}

const char* SaveStateProblem(const uint8_t* data, size_t size) {
  if (!data || size != StateBytes) return "size";
  const uint8_t* in = data;
  if (std::memcmp(in, SaveStateMagic, 4) != 0) return "magic";
  in += 4;
  if (Get(in, 2) != SaveStateVersion) return "version";
  if (Get(in, 2) != 0) return "header";
  if (Get(in, 4) != StateBytes) return "size";
  const uint8_t* crcAt = data + StateBytes - 4;
  if (Get(crcAt, 4) != StateCrc(data)) return "checksum";
  // Every value is checked before any is taken.
  if (const char* field = FieldOutOfRange(data)) return field;
  return FieldsDisagree(data);
}

bool ReadSaveState(const uint8_t* data, size_t size, SaveStateAcceptor accept, SaveStateRecordUse record) {
  if (!BackBuffer || SaveStateProblem(data, size)) return false;
  if (accept && !accept(PeekLoop(data))) return false;
  Decode(data, record);
  return true;
}
