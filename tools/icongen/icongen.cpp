// Turns the program's icon, drawn as text in assets/icons, into the built-in
// icon resource (a C++ source) and into the PNG icons that are installed.
//
//   icongen ICON.txt --source OUT.cpp [--png FOLDER [--ico FILE]]
//
// The text holds "resource N", a "palette" of at most 16 colours (one
// character each, "#RRGGBB", or "transparent"), and pictures "icon SIZE"
// followed by SIZE rows of SIZE characters. A picture of 32 and one of 16 are
// required. The PNGs are named tavoni-SIZE.png: 16 and 32 as drawn, and
// 48, 64, 128 and 256 enlarged by whole factors from the nearest picture
// that divides them, so that they stay sharp. The Windows icon file holds
// those PNGs whole, as Windows reads them.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Picture {
  int size = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB
};

struct IconFile {
  int resource = 0;
  std::map<char, uint32_t> palette;
  std::vector<Picture> pictures;
};

[[noreturn]] void Fail(const std::string& where, int line, const std::string& what) {
  std::fprintf(stderr, "%s:%d: %s\n", where.c_str(), line, what.c_str());
  std::exit(1);
}

IconFile Read(const std::string& path) {
  std::ifstream in(path);
  if (!in) Fail(path, 0, "cannot read");
  IconFile icon;
  std::string text;
  int line = 0;
  enum { Top, Palette, Rows } mode = Top;
  Picture* current = nullptr;
  while (std::getline(in, text)) {
    ++line;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (mode == Rows) {
      if (static_cast<int>(text.size()) != current->size) {
        Fail(path, line, "a row of " + std::to_string(current->size) + " characters expected");
      }
      for (char c : text) {
        auto colour = icon.palette.find(c);
        if (colour == icon.palette.end()) Fail(path, line, std::string("colour not in the palette: ") + c);
        current->pixels.push_back(colour->second);
      }
      if (static_cast<int>(current->pixels.size()) == current->size * current->size) mode = Top;
      continue;
    }
    if (text.empty() || text[0] == '#') continue;
    std::istringstream words(text);
    std::string word;
    words >> word;
    if (word == "resource") {
      words >> icon.resource;
      mode = Top;
    } else if (word == "palette") {
      mode = Palette;
    } else if (word == "icon") {
      icon.pictures.emplace_back();
      current = &icon.pictures.back();
      words >> current->size;
      if (current->size < 1 || current->size > 256) Fail(path, line, "bad icon size");
      current->pixels.reserve(static_cast<size_t>(current->size) * current->size);
      mode = Rows;
    } else if (mode == Palette && word.size() == 1) {
      std::string colour;
      words >> colour;
      uint32_t value = 0;
      if (colour == "transparent") {
        value = 0;
      } else if (colour.size() == 7 && colour[0] == '#') {
        value = 0xFF000000u | static_cast<uint32_t>(std::strtoul(colour.c_str() + 1, nullptr, 16));
      } else {
        Fail(path, line, "a colour is #RRGGBB or transparent");
      }
      if (icon.palette.count(word[0])) Fail(path, line, "colour given twice");
      icon.palette[word[0]] = value;
    } else {
      Fail(path, line, "unexpected: " + text);
    }
  }
  if (mode == Rows) Fail(path, line, "the last picture is not complete");
  int opaque = 0;
  for (const auto& entry : icon.palette) opaque += entry.second != 0;
  if (opaque > 16) Fail(path, 0, "an icon of 16 colours has at most 16");
  if (icon.resource <= 0) Fail(path, 0, "no resource number");
  return icon;
}

const Picture* Find(const IconFile& icon, int size) {
  for (const Picture& picture : icon.pictures) {
    if (picture.size == size) return &picture;
  }
  return nullptr;
}

void WriteSource(const IconFile& icon, const std::string& path) {
  std::ofstream out(path);
  out << "// Made by icongen from the icon's text; do not edit.\n"
      << "#include \"system/system.h\"\n\nnamespace {\n\n";
  for (const Picture& picture : icon.pictures) {
    out << "const uint32_t Icon" << picture.size << "[] = {";
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
      if (i % 8 == 0) out << "\n   ";
      char hex[16];
      std::snprintf(hex, sizeof hex, " 0x%08X,", picture.pixels[i]);
      out << hex;
    }
    out << "\n};\n\n";
  }
  out << "const IconImage Images[] = {\n";
  for (const Picture& picture : icon.pictures) out << "    {" << picture.size << ", Icon" << picture.size << "},\n";
  out << "};\n\n}  // namespace\n\n"
      << "extern const IconResource ProgramIcons[] = {{" << icon.resource << ", " << icon.pictures.size()
      << ", Images}};\n"
      << "extern const int32_t ProgramIconCount = 1;\n";
  if (!out) Fail(path, 0, "cannot write");
}

void WritePng(const Picture& picture, int factor, const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) Fail(path, 0, "cannot write");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) Fail(path, 0, "cannot write the PNG");
  png_init_io(png, file);
  const int size = picture.size * factor;
  png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<size_t>(size) * 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const uint32_t p = picture.pixels[static_cast<size_t>(y / factor) * picture.size + x / factor];
      row[4 * x] = static_cast<png_byte>(p >> 16);
      row[4 * x + 1] = static_cast<png_byte>(p >> 8);
      row[4 * x + 2] = static_cast<png_byte>(p);
      row[4 * x + 3] = static_cast<png_byte>(p >> 24);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (std::fclose(file) != 0) Fail(path, 0, "cannot write");
}

void PutLittleEndian(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// An .ico file: its directory of pictures, then each picture as PNG bytes.
void WriteIco(const std::vector<std::pair<int, std::string>>& pngs, const std::string& path) {
  std::string head;
  PutLittleEndian(head, 0, 2);
  PutLittleEndian(head, 1, 2);  // an icon, not a cursor
  PutLittleEndian(head, static_cast<uint32_t>(pngs.size()), 2);
  std::string data;
  const uint32_t start = static_cast<uint32_t>(6 + 16 * pngs.size());
  for (const auto& png : pngs) {
    std::ifstream in(png.second, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) Fail(png.second, 0, "cannot read");
    const uint32_t side = png.first >= 256 ? 0 : static_cast<uint32_t>(png.first);  // 0 stands for 256
    PutLittleEndian(head, side, 1);
    PutLittleEndian(head, side, 1);
    PutLittleEndian(head, 0, 2);   // no palette
    PutLittleEndian(head, 1, 2);   // planes
    PutLittleEndian(head, 32, 2);  // bits a pixel
    PutLittleEndian(head, static_cast<uint32_t>(bytes.size()), 4);
    PutLittleEndian(head, start + static_cast<uint32_t>(data.size()), 4);
    data += bytes;
  }
  std::ofstream out(path, std::ios::binary);
  out << head << data;
  if (!out) Fail(path, 0, "cannot write");
}

}  // namespace

int main(int argc, char** argv) {
  std::string input;
  std::string source;
  std::string pngFolder;
  std::string ico;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--source" && i + 1 < argc) {
      source = argv[++i];
    } else if (arg == "--png" && i + 1 < argc) {
      pngFolder = argv[++i];
    } else if (arg == "--ico" && i + 1 < argc) {
      ico = argv[++i];
    } else if (input.empty() && arg[0] != '-') {
      input = arg;
    } else {
      std::fprintf(stderr, "usage: icongen ICON.txt --source OUT.cpp [--png FOLDER [--ico FILE]]\n");
      return 2;
    }
  }
  if (input.empty() || source.empty() || (!ico.empty() && pngFolder.empty())) {
    std::fprintf(stderr, "usage: icongen ICON.txt --source OUT.cpp [--png FOLDER [--ico FILE]]\n");
    return 2;
  }
  const IconFile icon = Read(input);
  const Picture* large = Find(icon, 32);
  const Picture* small = Find(icon, 16);
  if (!large || !small) Fail(input, 0, "a picture of 32 and one of 16 are needed");
  WriteSource(icon, source);
  if (!pngFolder.empty()) {
    const struct {
      int size;
      const Picture* from;
    } outputs[] = {{16, small}, {32, large}, {48, small}, {64, large}, {128, large}, {256, large}};
    std::vector<std::pair<int, std::string>> written;
    for (const auto& output : outputs) {
      written.emplace_back(output.size, pngFolder + "/tavoni-" + std::to_string(output.size) + ".png");
      WritePng(*output.from, output.size / output.from->size, written.back().second);
    }
    if (!ico.empty()) WriteIco(written, ico);
  }
  return 0;
}
