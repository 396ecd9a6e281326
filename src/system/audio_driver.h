// The game's own output driver for libmikmod. The library mixes inside
// MikMod_Update, on the game's thread, and the driver hands the mixed bytes
// (8-bit unsigned mono) to the active audio sink: the SDL host's audio
// queue, or the virtual host's capture.
#pragma once

#include <cstdint>

struct AudioSinkInterface {
  const char* name;
  // Opens the output for 8-bit unsigned mono at rate samples a second;
  // false when there is no device to play on.
  bool (*open)(uint32_t rate);
  void (*close)();
  // How many bytes to mix now, so the output lasts until the next update.
  uint32_t (*wanted)();
  // Takes the bytes just mixed.
  void (*write)(const uint8_t* bytes, uint32_t count);
  // An effect has just started: its first byte is the first that the next
  // write hands over. May be null.
  void (*effectStarted)();
};

// Installs the driver in the library and selects where the mixed sound
// goes; nullptr: nowhere (the driver then fails to open, and the game plays
// silently). The host does this before the sound starts: the driver must be
// registered before the library's own drivers, so that the library's
// automatic choice, which takes the first driver that is present, takes it.
void UseAudioSink(const AudioSinkInterface* sink);
const AudioSinkInterface* CurrentAudioSink();

// The largest piece the driver mixes at once; a sink that wants more gets
// it in several pieces.
constexpr uint32_t AudioMixPiece = 4096;

// How many bytes the driver has mixed since the process started (it wraps
// round): whether the library has mixed since some moment.
uint32_t AudioBytesMixed();

// The player's volume, 0 (silent) to 100 (as mixed, the default); larger
// values count as 100. Applied to every byte the driver hands on.
void SetAudioVolume(uint32_t percent);
uint32_t AudioVolume();
