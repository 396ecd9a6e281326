// Reading the sprite sheet's text sources: a palette of one-character colour
// names and pixel grids placed at sheet positions. Everything a source can
// get wrong is reported as "file:line: message" so the build stops there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sheetgen {

constexpr int SheetWidth = 256;
constexpr int SheetHeight = 192;
constexpr char KeyChar = '.';

struct SheetCanvas {
  // One palette character per sheet pixel, row-major; KeyChar where nothing
  // is drawn.
  std::vector<char> pixels = std::vector<char>(SheetWidth * SheetHeight, KeyChar);
  // For every sheet pixel the index of the grid whose rectangle holds it, -1
  // for none.
  std::vector<int> owner = std::vector<int>(SheetWidth * SheetHeight, -1);
  // Name and "file:line" of every grid placed so far, by index.
  std::vector<std::string> names;
  std::vector<std::string> places;
  // RGB565 value of each palette character (index by unsigned char); -1 for
  // characters the palette does not name.
  int colour[256];
  SheetCanvas();
};

// Reads the palette file: lines "<char> <#RRGGBB | key> <name...>". Returns
// an empty string on success, else the error message.
std::string ReadPalette(const std::string& path, SheetCanvas& canvas);

// Reads one source file of grids and copies into the canvas. Returns an
// empty string on success, else the error message.
std::string ReadSpriteFile(const std::string& path, SheetCanvas& canvas);

// The sheet as RGB565 words: width, height, then the pixels.
std::vector<uint16_t> SheetWords(const SheetCanvas& canvas);

}  // namespace sheetgen
