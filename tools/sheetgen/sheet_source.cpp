/*
 * Builds a sprite sheet as a grid of palette characters and turns it into 16-bit words.
 * ReadPalette has to run first, since map options and grid rows are checked against the colours it
 * stores; ReadSpriteFile then adds grids to the same SheetCanvas, and SheetWords converts the
 * result. Each sprite file is worked through from top to bottom, so a copy can take pixels only
 * from grids placed before it, in that file or an earlier one. The readers and their helpers
 * report failure as a message and success as an empty string, and they stop at the first problem.
 */
#include "sheet_source.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace sheetgen {

namespace {

// Gives "path:12", used both to start an error and as the stored origin of a grid, so that an
// overlap message can point at the earlier header.
std::string Place(const std::string& path, int line) {
  return path + ":" + std::to_string(line);
}

std::string Error(const std::string& path, int line, const std::string& message) {
  return Place(path, line) + ": " + message;
}

// Appends to lines without clearing it. The carriage return is stripped so that files with Windows
// line ends keep the row lengths their headers state.
bool ReadLines(const std::string& path, std::vector<std::string>& lines) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return true;
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

// Because '#' starts a comment and words are split at white space, neither '#' nor a space can
// become a palette character. A grid row that looks blank or like a comment is therefore never a
// valid row.
bool IsBlankOrComment(const std::string& line) {
  const size_t first = line.find_first_not_of(" \t");
  return first == std::string::npos || line[first] == '#';
}

// "12,34" -> 12 and 34.
bool ParsePair(const std::string& text, char separator, int& a, int& b) {
  const size_t at = text.find(separator);
  if (at == std::string::npos || at == 0 || at + 1 == text.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i != at && (text[i] < '0' || text[i] > '9')) return false;
  }
  // At most four digits a side keeps std::stoi in range and lets later sums such as x + w stay far
  // from overflow. Signs fail the digit check above, so both results lie in 0 to 9999; a and b are
  // untouched on failure.
  if (at > 4 || text.size() - at - 1 > 4) return false;
  a = std::stoi(text.substr(0, at));
  b = std::stoi(text.substr(at + 1));
  return true;
}

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

std::string RectText(const Rect& r) {
  return "(" + std::to_string(r.x) + "," + std::to_string(r.y) + ") " + std::to_string(r.w) +
         "x" + std::to_string(r.h);
}

// Also rejects a width or height of 0, which ParsePair lets through. Run this before using a Rect
// to index the canvas.
bool InsideSheet(const Rect& r) {
  return r.w > 0 && r.h > 0 && r.x >= 0 && r.y >= 0 && r.x + r.w <= SheetWidth &&
         r.y + r.h <= SheetHeight;
}

// What a header line says about the grid it introduces.
struct Header {
  std::string name;
  Rect target;
  // A promise that the grid has no keyed pixel, checked by PlaceGrid.
  bool opaque = false;
  // Lets the grid cover earlier grids, but only where their pixels are keyed.
  bool over = false;
  // copy only:
  Rect source;
  bool flipX = false;
  bool flipY = false;
  // Replacement for each palette character, indexed by its unsigned value; it starts as the
  // identity, so characters without a map entry are copied unchanged.
  char map[256];
  Header() {
    for (int i = 0; i < 256; ++i) map[i] = static_cast<char>(i);
  }
};

// Parses the options after the fixed words of a header, from word index i.
std::string ParseOptions(const std::vector<std::string>& words, size_t i, bool isCopy,
                         const SheetCanvas& canvas, Header& header) {
  for (; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (w == "opaque") {
      header.opaque = true;
    } else if (w == "over") {
      header.over = true;
    } else if (isCopy && w == "flip-x") {
      header.flipX = true;
    } else if (isCopy && w == "flip-y") {
      header.flipY = true;
    } else if (isCopy && w == "map") {
      if (i + 1 == words.size()) return "'map' needs at least one pair of palette characters";
      // Takes every remaining word as a pair, so the other options must stand before 'map'. The
      // key may appear on either side, as it too has a colour of 0 or more.
      for (++i; i < words.size(); ++i) {
        const std::string& pair = words[i];
        if (pair.size() != 2) return "map entry '" + pair + "' is not two palette characters";
        for (char c : pair) {
          if (canvas.colour[static_cast<unsigned char>(c)] < 0) {
            return "map entry '" + pair + "' uses '" + std::string(1, c) +
                   "', which the palette does not name";
          }
        }
        // "AB" turns A into B. CopyGrid looks each pixel up once, so "AB BA" swaps the two; if a
        // character is mapped twice, the last pair wins.
        header.map[static_cast<unsigned char>(pair[0])] = pair[1];
      }
      break;
    } else {
      return "unknown option '" + w + "'";
    }
  }
  return "";
}

// sprite NAME at X,Y size WxH [opaque] [over]
// copy NAME from X,Y size WxH to X,Y [opaque] [over] [flip-x] [flip-y] [map AB ...]
std::string ParseHeader(const std::vector<std::string>& words, const SheetCanvas& canvas,
                        Header& header, bool& isCopy) {
  isCopy = words[0] == "copy";
  const char* usage = isCopy
      ? "expected 'copy NAME from X,Y size WxH to X,Y [opaque] [over] [flip-x] [flip-y] "
        "[map AB ...]'"
      : "expected 'sprite NAME at X,Y size WxH [opaque] [over]'";
  // Number of words before the options: 'sprite NAME at X,Y size WxH' is 6, and 'to X,Y' makes a
  // copy 8.
  const size_t fixed = isCopy ? 8 : 6;
  if (words.size() < fixed) return usage;
  header.name = words[1];
  Rect& place = isCopy ? header.source : header.target;
  if (words[2] != (isCopy ? "from" : "at") || !ParsePair(words[3], ',', place.x, place.y) ||
      words[4] != "size" || !ParsePair(words[5], 'x', place.w, place.h)) {
    return usage;
  }
  // A copy states its size once, so the target takes it from the source; flips keep width and
  // height.
  if (isCopy) {
    header.target.w = header.source.w;
    header.target.h = header.source.h;
    if (words[6] != "to" || !ParsePair(words[7], ',', header.target.x, header.target.y)) {
      return usage;
    }
  }
  return ParseOptions(words, fixed, isCopy, canvas, header);
}

// Puts a finished grid (palette characters, row-major, w*h) on the canvas
// after checking its place against the sheet and the grids before it.
std::string PlaceGrid(const Header& header, const std::vector<char>& grid,
                      const std::string& place, SheetCanvas& canvas) {
  const Rect& r = header.target;
  // Must come first: the loops below index the canvas by this rectangle.
  if (!InsideSheet(r)) {
    return "grid '" + header.name + "' at " + RectText(r) + " lies outside the " +
           std::to_string(SheetWidth) + "x" + std::to_string(SheetHeight) + " sheet";
  }
  if (header.opaque) {
    for (int j = 0; j < r.h; ++j) {
      for (int i = 0; i < r.w; ++i) {
        if (grid[j * r.w + i] == KeyChar) {
          return "opaque grid '" + header.name + "' has a keyed pixel at row " +
                 std::to_string(j) + ", column " + std::to_string(i);
        }
      }
    }
  }
  // The index this grid will have once its name and place are pushed at the end; owner holds such
  // indices, so names and places must grow together.
  const int index = static_cast<int>(canvas.names.size());
  for (int j = 0; j < r.h; ++j) {
    for (int i = 0; i < r.w; ++i) {
      const int at = (r.y + j) * SheetWidth + r.x + i;
      const int other = canvas.owner[at];
      // A negative owner marks a pixel that no grid has claimed.
      if (other < 0) continue;
      const std::string where = "sheet pixel (" + std::to_string(r.x + i) + "," +
                                std::to_string(r.y + j) + ")";
      if (!header.over) {
        return "grid '" + header.name + "' overlaps grid '" + canvas.names[other] + "' (" +
               canvas.places[other] + ") at " + where + "; mark it 'over' if it is meant to";
      }
      // Applies even where the new grid is keyed itself, so placing a grid never erases or
      // recolours a drawn pixel.
      if (canvas.pixels[at] != KeyChar) {
        return "grid '" + header.name + "' is placed over grid '" + canvas.names[other] + "' (" +
               canvas.places[other] + "), which has a drawn pixel at " + where;
      }
    }
  }
  // Writing starts only after the whole rectangle has passed, so a rejected grid leaves the canvas
  // unchanged. With 'over', the shared pixels now belong to the later grid.
  for (int j = 0; j < r.h; ++j) {
    for (int i = 0; i < r.w; ++i) {
      const int at = (r.y + j) * SheetWidth + r.x + i;
      canvas.pixels[at] = grid[j * r.w + i];
      canvas.owner[at] = index;
    }
  }
  canvas.names.push_back(header.name);
  canvas.places.push_back(place);
  return "";
}

// Builds the copy in a separate grid, which PlaceGrid then checks like a drawn one.
std::string CopyGrid(const Header& header, const SheetCanvas& canvas, std::vector<char>& grid) {
  const Rect& s = header.source;
  if (!InsideSheet(s)) return "copy source " + RectText(s) + " lies outside the sheet";
  grid.assign(static_cast<size_t>(s.w) * s.h, KeyChar);
  for (int j = 0; j < s.h; ++j) {
    for (int i = 0; i < s.w; ++i) {
      const int at = (s.y + j) * SheetWidth + s.x + i;
      // Keyed pixels inside a grid have an owner and may be copied; unclaimed sheet may not, which
      // catches a source rectangle that is misplaced or too large.
      if (canvas.owner[at] < 0) {
        return "copy source pixel (" + std::to_string(s.x + i) + "," + std::to_string(s.y + j) +
               ") is not part of any grid drawn before";
      }
      // With a width of 8, flip-x sends column 0 to column 7 and column 7 to column 0.
      const int ti = header.flipX ? s.w - 1 - i : i;
      const int tj = header.flipY ? s.h - 1 - j : j;
      grid[tj * s.w + ti] = header.map[static_cast<unsigned char>(canvas.pixels[at])];
    }
  }
  return "";
}

}  // namespace

// -1 means "not in the palette"; 0 cannot serve, as it is the value of the colour key.
SheetCanvas::SheetCanvas() {
  for (int& c : colour) c = -1;
}

std::string ReadPalette(const std::string& path, SheetCanvas& canvas) {
  std::vector<std::string> lines;
  if (!ReadLines(path, lines)) return path + ": cannot be read";
  bool haveKey = false;
  for (size_t n = 0; n < lines.size(); ++n) {
    const int line = static_cast<int>(n) + 1;
    if (IsBlankOrComment(lines[n])) continue;
    const std::vector<std::string> words = Words(lines[n]);
    // The name must be present, but its text is not used.
    if (words.size() < 3 || words[0].size() != 1) {
      return Error(path, line, "expected '<character> <#RRGGBB | key> <name>'");
    }
    const unsigned char c = static_cast<unsigned char>(words[0][0]);
    if (canvas.colour[c] >= 0) {
      return Error(path, line, "palette character '" + words[0] + "' is named twice");
    }
    if (words[1] == "key") {
      if (c != KeyChar) {
        return Error(path, line, std::string("the colour key must be written '") + KeyChar + "'");
      }
      canvas.colour[c] = 0;
      haveKey = true;
      continue;
    }
    if (c == KeyChar) return Error(path, line, "'.' is the colour key, not a colour");
    const std::string& hex = words[1];
    unsigned rgb = 0;
    // The search for other characters is needed because sscanf stops quietly at the first one that
    // is not a hex digit and would accept "#12zzzz" as 0x12.
    if (hex.size() != 7 || hex[0] != '#' || std::sscanf(hex.c_str() + 1, "%6x", &rgb) != 1 ||
        hex.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) {
      return Error(path, line, "colour '" + hex + "' is not #RRGGBB");
    }
    const unsigned r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    // Packs to RGB565 by dropping low bits: #FF8040 gives 31, 32 and 8, which is 0xFC08.
    const int value = static_cast<int>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
    // Dark colours can lose all their bits: #070307 becomes 0 and would read as keyed in the
    // finished sheet.
    if (value == 0) {
      return Error(path, line, "colour " + hex +
                                   " becomes RGB565 0, the colour key; use a slightly lighter "
                                   "dark colour");
    }
    canvas.colour[c] = value;
  }
  // Without the key its colour would stay -1, and SheetWords would write keyed pixels as 0xFFFF.
  if (!haveKey) return path + ": the palette does not name the colour key '.'";
  return "";
}

// Grids placed before an error stay on the canvas, so a caller should not use the canvas after a
// failure.
std::string ReadSpriteFile(const std::string& path, SheetCanvas& canvas) {
  std::vector<std::string> lines;
  if (!ReadLines(path, lines)) return path + ": cannot be read";
  size_t n = 0;
  while (n < lines.size()) {
    const int headerLine = static_cast<int>(n) + 1;
    if (IsBlankOrComment(lines[n])) {
      ++n;
      continue;
    }
    const std::vector<std::string> words = Words(lines[n]);
    if (words[0] != "sprite" && words[0] != "copy") {
      return Error(path, headerLine, "expected a 'sprite' or 'copy' line, found '" + lines[n] + "'");
    }
    Header header;
    bool isCopy = false;
    std::string problem = ParseHeader(words, canvas, header, isCopy);
    if (!problem.empty()) return Error(path, headerLine, problem);
    ++n;
    std::vector<char> grid;
    if (isCopy) {
      problem = CopyGrid(header, canvas, grid);
      if (!problem.empty()) return Error(path, headerLine, problem);
    } else {
      const Rect& r = header.target;
      for (int j = 0; j < r.h; ++j, ++n) {
        const int line = static_cast<int>(n) + 1;
        // The end of the file is tested first, before lines[n] is read. A header line here means
        // the grid is short; it contains a space, so it could not be a valid row.
        if (n == lines.size() || IsBlankOrComment(lines[n]) ||
            lines[n].compare(0, 7, "sprite ") == 0 || lines[n].compare(0, 5, "copy ") == 0) {
          return Error(path, line, "grid '" + header.name + "' has " + std::to_string(j) +
                                       " rows, its header says " + std::to_string(r.h));
        }
        const std::string& row = lines[n];
        if (static_cast<int>(row.size()) != r.w) {
          return Error(path, line, "row " + std::to_string(j) + " of grid '" + header.name +
                                       "' is " + std::to_string(row.size()) +
                                       " characters long, its header says " +
                                       std::to_string(r.w));
        }
        for (int i = 0; i < r.w; ++i) {
          if (canvas.colour[static_cast<unsigned char>(row[i])] < 0) {
            return Error(path, line, "character '" + std::string(1, row[i]) + "' at column " +
                                         std::to_string(i) + " of grid '" + header.name +
                                         "' is not in the palette");
          }
          grid.push_back(row[i]);
        }
      }
      // Catches a surplus row here, where the message can name the grid, instead of letting the
      // main loop report it as a bad header.
      if (n < lines.size() && !IsBlankOrComment(lines[n]) &&
          lines[n].compare(0, 7, "sprite ") != 0 && lines[n].compare(0, 5, "copy ") != 0) {
        return Error(path, static_cast<int>(n) + 1,
                     "grid '" + header.name + "' has more rows than its header's " +
                         std::to_string(r.h));
      }
    }
    problem = PlaceGrid(header, grid, Place(path, headerLine), canvas);
    if (!problem.empty()) return Error(path, headerLine, problem);
  }
  return "";
}

// Width and height come first, so sheet pixel (x, y) is word 2 + y * SheetWidth + x, and keyed
// pixels become 0.
std::vector<uint16_t> SheetWords(const SheetCanvas& canvas) {
  std::vector<uint16_t> words;
  words.reserve(2 + canvas.pixels.size());
  words.push_back(SheetWidth);
  words.push_back(SheetHeight);
  for (char c : canvas.pixels) {
    words.push_back(static_cast<uint16_t>(canvas.colour[static_cast<unsigned char>(c)]));
  }
  return words;
}

}  // namespace sheetgen
