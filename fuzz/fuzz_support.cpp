#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "app/temporary_folder.h"

namespace {

std::string Folder;

// The folder goes when the run ends normally; a crash leaves it for a look.
void RemoveFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(Folder, ignored);
}

}  // namespace

std::string MakeFuzzFolder() {
  const std::string made = MakeTemporaryFolder("fuzz", access("/dev/shm", W_OK) == 0 ? "/dev/shm" : nullptr);
  if (made.empty()) {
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
