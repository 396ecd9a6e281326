// The settings and high-score record and its 44-byte file.
#pragma once

#include <cstddef>
#include <cstdint>

// The in-memory record; its byte image (little-endian) is the file.
struct SaveRecordLayout {
  uint8_t wait;         // frame delay: 2 x wait milliseconds after each present
  uint8_t reserved1;    // not interpreted, written back as read
  int16_t highScore;    // best Score, in tens of points
  int16_t checksum;     // wait + spare + highScore, low 16 bits
  int8_t spare;         // enters the checksum only
  uint8_t reserved7;    // not interpreted
  uint32_t keyUp;
  uint32_t keyRight;
  uint32_t keyDown;
  uint32_t keyLeft;
  uint32_t keyA;
  uint32_t keyB;
  uint32_t keyC;
  uint32_t keyD;
  uint8_t soundOn;      // effects play only while non-zero
  uint8_t reserved41[3];
};

constexpr size_t SaveRecordBytes = 44;
static_assert(sizeof(SaveRecordLayout) == SaveRecordBytes, "the settings record is 44 bytes");
static_assert(offsetof(SaveRecordLayout, wait) == 0);
static_assert(offsetof(SaveRecordLayout, reserved1) == 1);
static_assert(offsetof(SaveRecordLayout, highScore) == 2);
static_assert(offsetof(SaveRecordLayout, checksum) == 4);
static_assert(offsetof(SaveRecordLayout, spare) == 6);
static_assert(offsetof(SaveRecordLayout, reserved7) == 7);
static_assert(offsetof(SaveRecordLayout, keyUp) == 8);
static_assert(offsetof(SaveRecordLayout, keyRight) == 12);
static_assert(offsetof(SaveRecordLayout, keyDown) == 16);
static_assert(offsetof(SaveRecordLayout, keyLeft) == 20);
static_assert(offsetof(SaveRecordLayout, keyA) == 24);
static_assert(offsetof(SaveRecordLayout, keyB) == 28);
static_assert(offsetof(SaveRecordLayout, keyC) == 32);
static_assert(offsetof(SaveRecordLayout, keyD) == 36);
static_assert(offsetof(SaveRecordLayout, soundOn) == 40);
static_assert(offsetof(SaveRecordLayout, reserved41) == 41);

extern SaveRecordLayout SaveRecord;

// Default key codes: the direction pad and the four application buttons.
constexpr uint32_t DefaultKeyUp = 0x26;
constexpr uint32_t DefaultKeyRight = 0x27;
constexpr uint32_t DefaultKeyDown = 0x28;
constexpr uint32_t DefaultKeyLeft = 0x25;
constexpr uint32_t DefaultKeyA = 0xC1;
constexpr uint32_t DefaultKeyB = 0xC2;
constexpr uint32_t DefaultKeyC = 0xC3;
constexpr uint32_t DefaultKeyD = 0xC4;
constexpr uint8_t DefaultWait = 19;

// Sets the defaulted fields (wait, highScore, spare, soundOn and the eight
// key codes); checksum and the uninterpreted bytes stay as they are.
void ApplyDefaultSettings(SaveRecordLayout& record);

// wait + spare + highScore, each with its own signedness, kept to 16 bits.
int16_t SaveRecordChecksum(const SaveRecordLayout& record);

// The byte image of the record, little-endian whatever the host.
void EncodeSaveRecord(const SaveRecordLayout& record, uint8_t bytes[SaveRecordBytes]);
void DecodeSaveRecord(const uint8_t bytes[SaveRecordBytes], SaveRecordLayout& record);

// Whether 44 bytes are a record the game wrote: its checksum fits.
bool SaveRecordImageValid(const uint8_t bytes[SaveRecordBytes]);

// Where the settings file lives: <data folder>/tavoni.sav. Built by
// LoadSettings, kept for SaveSettings.
extern char SettingsPath[4096];

// Empties the record and the path, and puts the file back in use with no
// problems, as at process start.
void ResetSettings();

// Settings kept in memory alone, for a session that must not touch the
// player's file (a headless run without a file of its own): LoadSettings
// starts from these 44 bytes as if read from a file (the defaults when
// bytes is nullptr), and SaveSettings writes nothing.
extern uint8_t SettingsInMemory;
void KeepSettingsInMemory(const uint8_t* bytes);

// Reads the file once at start-up; a missing, short or damaged file gives
// the defaults. A file that is there but cannot be read (or is no regular
// file: a pipe, a device, a folder) also gives the defaults, and is then
// left as it is at exit; SettingsReadProblem says why.
void LoadSettings();

// Writes the record back: to a new temporary file in the same folder,
// flushed, then renamed over the old file, so the old file stays whole if
// anything fails. Returns whether the new file is in place; when not,
// SettingsWriteProblem names the file and the reason.
bool SaveSettings();

// What went wrong with the file, for the program to tell the player ("" when
// nothing did).
extern char SettingsReadProblem[4400];
extern char SettingsWriteProblem[4400];
// A file that was there but damaged (short, or its checksum wrong) gives
// the defaults as well, and is first kept as "<file>.damaged"; this says so
// ("" when the file was not damaged).
extern char SettingsDamageNotice[9000];

