#include "app/temporary_folder.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <random>

// On Windows the folder is made under %TEMP% (or `under`), by a name
// chosen at random until one is new.
std::string MakeTemporaryFolder(const char* name, const char* under) {
  std::error_code error;
  const std::filesystem::path base =
      under && under[0] ? std::filesystem::path(under) : std::filesystem::temp_directory_path(error);
  if (error) return std::string();
  std::random_device seed;
  std::mt19937 random(seed());
  static const char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string suffix;
    for (int i = 0; i < 6; ++i) suffix += Letters[random() % (sizeof Letters - 1)];
    const std::filesystem::path folder = base / ("tavoni-" + std::string(name) + "-" + suffix);
    if (std::filesystem::create_directory(folder, error)) return folder.generic_string();
    if (error) break;
  }
  errno = EEXIST;
  return std::string();
}
