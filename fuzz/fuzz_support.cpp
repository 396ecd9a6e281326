#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

std::string Folder;

// The folder goes when the run ends normally; a crash leaves it for a look.
void RemoveFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(Folder, ignored);
}

}  // namespace

std::string MakeFuzzFolder() {
  const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : std::getenv("TMPDIR");
  std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/tavoni-fuzz-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back(0);
  const char* made = mkdtemp(buffer.data());
  if (!made) {
    std::perror("tavoni fuzz: no temporary folder");
    std::abort();
  }
  Folder = made;
  std::atexit(RemoveFolder);
  return Folder;
}

void FuzzFailure(const char* what, long value) {
  std::fprintf(stderr, "tavoni fuzz: invariant broken: %s (value %ld)\n", what, value);
  std::abort();
}
