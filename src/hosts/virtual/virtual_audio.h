// The virtual host's sound output: the driver's mixed bytes are kept in a
// capture that tests read and clear. The output runs on the virtual clock:
// each update mixes as many bytes as the clock says have played since the
// last one, as a real device would have.
#pragma once

#include <cstdint>

// Selects the capture as the audio sink and empties it; a device is there.
void UseVirtualAudio();

// Whether opening the output succeeds (false: a machine without a sound
// device).
void SetVirtualAudioPresent(bool present);

// The bytes captured since the last clear, in the order they were mixed.
const uint8_t* VirtualAudioBytes();
uint32_t VirtualAudioLength();
void ClearVirtualAudio();

// Whether the output is open now, and how often it was opened.
bool VirtualAudioOpen();
uint32_t VirtualAudioOpenings();

constexpr uint32_t VirtualAudioCapacity = 1u << 20;
