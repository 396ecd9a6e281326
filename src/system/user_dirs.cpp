/*
 * Splits the text at newlines, skips blank and # lines, and has FolderOf unquote each value set
 * for the name. Only a non-empty result replaces the one found, so a later unusable line leaves an
 * earlier folder standing.
 */
#include "system/user_dirs.h"

#include <cstring>

namespace {

// The folder one value gives: the part inside the quotes.
std::string FolderOf(const std::string& value, const char* home) {
  if (value.size() < 2 || value.front() != '"') return "";
  std::string path;
  size_t i = 1;
  for (; i < value.size() && value[i] != '"'; ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) ++i;
    path += value[i];
  }
  if (i >= value.size()) return "";  // no closing quote
  // Lines are split at \n alone, so one ending in \r\n still carries its \r here.
  for (size_t rest = i + 1; rest < value.size(); ++rest) {
    if (value[rest] != ' ' && value[rest] != '\t' && value[rest] != '\r') return "";
  }
  // $HOME must be a whole component: "$HOME/Music" gives home + "/Music", while "$HOMES/x" falls
  // through and, not starting with '/', gives "".
  if (path.compare(0, 5, "$HOME") == 0 && (path.size() == 5 || path[5] == '/')) return home + path.substr(5);
  return !path.empty() && path[0] == '/' ? path : "";
}

}  // namespace

std::string UserDirOf(const std::string& text, const char* name, const char* home) {
  const size_t nameLength = std::strlen(name);
  std::string found;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    line = line.substr(first);
    if (line.compare(0, nameLength, name) != 0 || line.size() <= nameLength || line[nameLength] != '=') continue;
    const std::string folder = FolderOf(line.substr(nameLength + 1), home);
    if (!folder.empty()) found = folder;
  }
  return found;
}
