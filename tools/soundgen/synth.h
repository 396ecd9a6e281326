// Renders a sound description into 8-bit unsigned mono samples at 11025 Hz.
#pragma once

#include <cstdint>
#include <vector>

#include "description.h"

constexpr int SampleRate = 11025;

// The samples of the sound, exactly description.samples of them, silence at
// 128. The mix is scaled so that its largest swing is description.peak of
// full scale.
std::vector<uint8_t> RenderSound(const SoundDescription& sound);
