// The chain: the bonus it pays out and the announcements of its length.
#pragma once

#include <cstdint>

// The chain's length at which "Good" and "Great" are announced; it grows no
// longer than LongestChain.
constexpr int32_t GoodChain = 10;
constexpr int32_t LongestChain = 20;

// While BonusTimer runs: one point and one popup a frame at the bird.
void RunBonus();

// Announces the chain's new length: "Good" and "Great" with their bonus,
// sound and star flicker, or the running count "%d links".
void AnnounceLink();
