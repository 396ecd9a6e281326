// The headless runner alone, without a window: the web build's program for
// node, which plays replays and the random player as `tavoni --headless`
// does and writes the same hashes and states.
#include <cstdio>

#include "app/launch_options.h"
#include "app/session_runner.h"

int main(int argc, char** argv) {
  LaunchOptions options;
  std::string why;
  switch (ParseLaunchOptions(argc, argv, &options, &why)) {
    case LaunchHelp:
      PrintUsage(stdout);
      return 0;
    case LaunchVersion:
      std::printf("tavoni-headless %s\n", TAVONI_VERSION);
      return 0;
    case LaunchBadUsage:
      std::fprintf(stderr, "tavoni-headless: %s\n", why.c_str());
      return 2;
    case LaunchRun:
      break;
  }
  if (!options.headless) {
    std::fprintf(stderr, "tavoni-headless: runs only with --headless\n");
    return 2;
  }
  return RunHeadless(options);
}
