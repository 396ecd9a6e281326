// The score line at the top of every play frame.
#pragma once

#include <cstdint>

// The score band's height: rows 0..15 above the play field.
constexpr int32_t ScoreLineHeight = 16;

// Paints the blue score band (rows 0..15) and draws "SC-%5d0 PW-%d" centred
// on text row 0.
void DrawScoreLine();

// Draws the high score "HS-%d0" centred on the text row (the title screen,
// "Game Over").
void DrawHighScore(int32_t row);
