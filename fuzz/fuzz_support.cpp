#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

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
  return made;
}

void FuzzFailure(const char* what, long value) {
  std::fprintf(stderr, "tavoni fuzz: invariant broken: %s (value %ld)\n", what, value);
  std::abort();
}
