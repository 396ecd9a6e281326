// The score line at the top of every play frame.
#pragma once

// Paints the blue score band (rows 0..15) and draws "SC-%5d0 PW-%d" centred
// on text row 0.
void DrawScoreLine();
