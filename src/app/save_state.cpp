#include "app/save_state.h"

#include <cstring>

#include "app/replay_format.h"
#include "game/bird.h"
#include "game/creatures.h"
#include "game/effects.h"
#include "game/items.h"
#include "game/main_loop.h"
#include "game/overlays.h"
#include "game/random.h"
#include "gfx/blitter.h"
#include "platform/shell.h"
#include "settings/settings.h"
#include "sound/sound.h"
#include "system/system.h"

FrontendLoopRecord FrontendLoop = {};

namespace {

// One variable or table of the state: elements of 1, 2 or 4 bytes, kept
// little-endian whatever the processor.
struct StateField {
  const char* name;
  void* address;
  uint32_t elementBytes;
  uint32_t count;
};

template <typename T>
constexpr StateField Field(const char* name, T& variable) {
  static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4, "whole integers of 1, 2 or 4 bytes");
  return StateField{name, &variable, sizeof(T), 1};
}

template <typename T, size_t N>
constexpr StateField Field(const char* name, T (&table)[N]) {
  static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4, "whole integers of 1, 2 or 4 bytes");
  return StateField{name, table, sizeof(T), static_cast<uint32_t>(N)};
}

#define STATE_FIELD(variable) Field(#variable, variable)

// A slot table is its parallel arrays and nothing else; a new array must be
// added to the fields below (and the version raised).
static_assert(sizeof(CreatureTableArrays) == CreatureSlots * (1 + 5 * 4), "the creature table's arrays");
static_assert(sizeof(ItemTableArrays) == ItemSlots * (1 + 2 * 4), "the item table's arrays");
static_assert(sizeof(ShotTableArrays) == ShotSlots * (1 + 4 * 4), "the shot table's arrays");
static_assert(sizeof(DebrisTableArrays) == DebrisSlots * (1 + 6 * 4), "the debris table's arrays");
static_assert(sizeof(PopupTableArrays) == PopupSlots * (1 + 3 * 4), "the popup table's arrays");
static_assert(sizeof(StarFieldArrays) == StarCount * 2 * 4, "the star field's arrays");
static_assert(sizeof(PenState) == 5 * 4, "the pen state: four positions and the down flag");

// The key state's tables are the system's; they are reached through its
// accessors, so they are copied in and out of these.
uint8_t KeyDownCopy[256];
uint8_t KeyLatchCopy[256];

constexpr StateField Fields[] = {
    // The main loop, the stylus tracker and this frame's key poll.
    STATE_FIELD(GameState), STATE_FIELD(StylusPhase), STATE_FIELD(StylusTap), STATE_FIELD(StylusX),
    STATE_FIELD(StylusY), STATE_FIELD(MenuReturnState), STATE_FIELD(ButtonLatch), STATE_FIELD(AnyButton),
    STATE_FIELD(KeyPressed),
    // The random generator.
    STATE_FIELD(RandomState),
    // The bird.
    STATE_FIELD(PlayerX), STATE_FIELD(PlayerY), STATE_FIELD(PlayerDir), STATE_FIELD(PlayerDX),
    STATE_FIELD(PlayerDY), STATE_FIELD(PlayerAnim), STATE_FIELD(PlayerFrame), STATE_FIELD(TurnRightLatch),
    STATE_FIELD(TurnLeftLatch), STATE_FIELD(SpeedBonus), STATE_FIELD(Power), STATE_FIELD(HurtCooldown),
    STATE_FIELD(MutekiTimer), STATE_FIELD(ShakeTimer), STATE_FIELD(PlayerDead),
    // The creatures and their schedule.
    STATE_FIELD(CreatureTable.Kind), STATE_FIELD(CreatureTable.X), STATE_FIELD(CreatureTable.Y),
    STATE_FIELD(CreatureTable.Dir), STATE_FIELD(CreatureTable.Count), STATE_FIELD(CreatureTable.Frame),
    STATE_FIELD(SpotX), STATE_FIELD(SpotY), STATE_FIELD(Level), STATE_FIELD(WaveTimer),
    // The items, the chain and the score.
    STATE_FIELD(ItemTable.Kind), STATE_FIELD(ItemTable.X), STATE_FIELD(ItemTable.Y), STATE_FIELD(Score),
    STATE_FIELD(LinkCount), STATE_FIELD(PendingLinks), STATE_FIELD(NoLinkFrames), STATE_FIELD(LinkPicture),
    STATE_FIELD(GatherActive), STATE_FIELD(PendingFlyers), STATE_FIELD(RushTimer), STATE_FIELD(BonusTimer),
    STATE_FIELD(LinkSeen),
    // Shots, debris and popups.
    STATE_FIELD(ShotTable.Active), STATE_FIELD(ShotTable.X), STATE_FIELD(ShotTable.Y), STATE_FIELD(ShotTable.DX),
    STATE_FIELD(ShotTable.DY), STATE_FIELD(DebrisTable.Life), STATE_FIELD(DebrisTable.X),
    STATE_FIELD(DebrisTable.Y), STATE_FIELD(DebrisTable.DX), STATE_FIELD(DebrisTable.DY),
    STATE_FIELD(DebrisTable.SheetX), STATE_FIELD(DebrisTable.SheetY), STATE_FIELD(PopupTable.Life),
    STATE_FIELD(PopupTable.X), STATE_FIELD(PopupTable.Y), STATE_FIELD(PopupTable.Value),
    // The starfield and the message line.
    STATE_FIELD(StarField.X), STATE_FIELD(StarField.Y), STATE_FIELD(StarFlickerTimer), STATE_FIELD(MessageText),
    STATE_FIELD(MessageTimer),
    // The sound rules (the voices themselves are not kept).
    STATE_FIELD(SoundAllowance),
    // The pen as the window procedure keeps it, and the key state.
    STATE_FIELD(PlatformState.pen.downX), STATE_FIELD(PlatformState.pen.downY),
    STATE_FIELD(PlatformState.pen.moveX), STATE_FIELD(PlatformState.pen.moveY),
    STATE_FIELD(PlatformState.pen.isDown), STATE_FIELD(KeyDownCopy), STATE_FIELD(KeyLatchCopy),
    // The frontend loop.
    STATE_FIELD(FrontendLoop.owed), STATE_FIELD(FrontendLoop.runs), STATE_FIELD(FrontendLoop.audioCarry),
    STATE_FIELD(FrontendLoop.journalFrames), STATE_FIELD(FrontendLoop.playingReplay),
};

#undef STATE_FIELD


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
static_assert(StateBytes == 160865, "the layout of version 1");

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

void Decode(const uint8_t* data) {
  const uint8_t* in = data + HeaderBytes;
  for (const StateField& field : Fields) {
    uint8_t* element = static_cast<uint8_t*>(field.address);
    for (uint32_t i = 0; i < field.count; ++i, element += field.elementBytes) GetElement(in, element, field.elementBytes);
  }
  DecodeSaveRecord(in, SaveRecord);
  in += SaveRecordBytes;
  GetPixels(in);
  std::memcpy(KeyDownStates(), KeyDownCopy, sizeof KeyDownCopy);
  std::memcpy(KeyLatchStates(), KeyLatchCopy, sizeof KeyLatchCopy);
}

// The frontend loop's record of a state, read without taking it.
FrontendLoopRecord PeekLoop(const uint8_t* data) {
  FrontendLoopRecord loop = {};
  const uintptr_t begin = reinterpret_cast<uintptr_t>(&FrontendLoop);
  const uint8_t* in = data + HeaderBytes;
  for (const StateField& field : Fields) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(field.address);
    if (at >= begin && at < begin + sizeof FrontendLoop) {
      const uint8_t* from = in;
      GetElement(from, reinterpret_cast<uint8_t*>(&loop) + (at - begin), field.elementBytes);
    }
    in += static_cast<size_t>(field.elementBytes) * field.count;
  }
  return loop;
}

}  // namespace

size_t SaveStateSize() {
  return StateBytes;
}

size_t SaveStateFieldCount() {
  return sizeof Fields / sizeof Fields[0];
}

const char* SaveStateFieldName(size_t index) {
  return index < SaveStateFieldCount() ? Fields[index].name : nullptr;
}

bool WriteSaveState(uint8_t* data, size_t size) {
  if (!data || size < StateBytes || !BackBuffer) return false;
  std::memcpy(KeyDownCopy, KeyDownStates(), sizeof KeyDownCopy);
  std::memcpy(KeyLatchCopy, KeyLatchStates(), sizeof KeyLatchCopy);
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
  Put(out, Crc32(0, data, StateBytes - 4), 4);
  return true;
}

bool ReadSaveState(const uint8_t* data, size_t size, SaveStateAcceptor accept) {
  if (!data || size != StateBytes || !BackBuffer) return false;
  const uint8_t* in = data;
  if (std::memcmp(in, SaveStateMagic, 4) != 0) return false;
  in += 4;
  if (Get(in, 2) != SaveStateVersion) return false;
  if (Get(in, 2) != 0) return false;
  if (Get(in, 4) != StateBytes) return false;
  const uint8_t* crcAt = data + StateBytes - 4;
  if (Get(crcAt, 4) != Crc32(0, data, StateBytes - 4)) return false;
  if (accept && !accept(PeekLoop(data))) return false;
  Decode(data);
  return true;
}

