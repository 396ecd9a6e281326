/*
 * Starts the running executable again through /proc/self/exe and polls the child with waitpid,
 * which also clears away its process entry once it has ended.
 */
#include "system/own_program.h"

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

OwnCopy StartOwnCopy(const std::vector<std::string>& args) {
  // posix_spawn wants writable char pointers; they point into this copy, which outlives the call.
  std::vector<std::string> kept = args;
  std::vector<char*> argv;
  for (std::string& arg : kept) argv.push_back(&arg[0]);
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) != 0) return NoOwnCopy;
  return pid;
}

bool OwnCopyRuns(OwnCopy* copy) {
  // To waitpid 0 and -1 mean a whole group of children, so they must not get through.
  if (*copy <= 0) return false;
  if (waitpid(static_cast<pid_t>(*copy), nullptr, WNOHANG) == 0) return true;
  *copy = NoOwnCopy;
  return false;
}
