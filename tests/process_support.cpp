/*
 * Runs other programs as children of the tests and gathers what they print. StartProcess prepares
 * arguments, environment and two output files, then forks; WaitForExit polls for the end and reaps
 * the child, and StopProcess forces that end with signals. The run-to-the-end helpers chain these
 * steps, read the files and delete them. The child's pid links the calls: it turns to -1 once
 * reaped, so a later wait or stop returns at once.
 */
#include "process_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

// Inherited entries named in either list are dropped before the set ones are appended, so no name
// stands twice: PATH=/bin with PATH=/x set leaves only PATH=/x. A name in both lists ends up set.
std::vector<std::string> ChildEnv(const ChildEnvironment& env) {
  std::vector<std::string> result;
  auto replaced = [&](const std::string& entry) {
    const std::string name = entry.substr(0, entry.find('='));
    for (const std::string& gone : env.unset) {
      if (gone == name) return true;
    }
    for (const std::string& set : env.set) {
      if (set.substr(0, set.find('=')) == name) return true;
    }
    return false;
  };
  for (char** p = environ; *p; ++p) {
    if (!replaced(*p)) result.emplace_back(*p);
  }
  for (const std::string& set : env.set) result.push_back(set);
  return result;
}

// Keeps the output files of one test process apart, as the pid does between processes: the second
// start in process 412 writes 412-2.out.
int Counter = 0;

}  // namespace

std::string FindProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : std::string();
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    // An empty PATH entry means the current folder.
    const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::string();
}

// The program is looked up on the parent's PATH, not on one given in env. An extraFd of 0 or more
// becomes descriptor 3 in the child.
ChildProcess StartProcess(const std::vector<std::string>& argv, const ChildEnvironment& env,
                          const std::string& outputFolder, int extraFd) {
  ChildProcess child;
  const std::string program = FindProgram(argv.at(0));
  if (program.empty()) return child;
  const std::string stem = outputFolder + "/" + std::to_string(getpid()) + "-" + std::to_string(++Counter);
  child.stdoutPath = stem + ".out";
  child.stderrPath = stem + ".err";
  const std::vector<std::string> environment = ChildEnv(env);
  // These pointers borrow the strings of argv and environment, which must live until execve.
  // Building them before the fork keeps allocation out of the child.
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  // Close-on-exec drops these descriptors at execve, while the dup2 copies on 1 and 2 stay open.
  const int out = open(child.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int err = open(child.stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const pid_t pid = fork();
  if (pid == 0) {
    const int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (extraFd >= 0) dup2(extraFd, 3);
    // Its own process group, so that stopping it reaches what it starts.
    setpgid(0, 0);
    execve(program.c_str(), args.data(), envp.data());
    // Unlike exit, this runs none of the test's exit handlers and flushes none of its copied
    // buffers.
    _exit(127);
  }
  close(out);
  close(err);
  child.pid = pid;
  return child;
}

// On a timeout the pid is kept, so the caller can wait again or stop the child. Even a timeout of
// 0 polls once.
bool WaitForExit(ChildProcess& child, int timeoutMs, int* status) {
  if (child.pid <= 0) return false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int raw = 0;
    const pid_t done = waitpid(child.pid, &raw, WNOHANG);
    if (done == child.pid) {
      child.pid = -1;
      // A death by signal is reported as shells do: SIGKILL, 9, gives 137.
      if (status) *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      return true;
    }
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void StopProcess(ChildProcess& child, int graceMs) {
  if (child.pid <= 0) return;
  kill(child.pid, SIGTERM);
  if (WaitForExit(child, graceMs, nullptr)) return;
  // SIGKILL cannot be caught; the wait after it reaps the child.
  kill(child.pid, SIGKILL);
  WaitForExit(child, 5000, nullptr);
}

namespace {

// Returns -1 both when nothing started and on a timeout; after a timeout, output still gets what
// was written until then.
int RunToItsEnd(const std::vector<std::string>& argv, const ChildEnvironment& env, const std::string& outputFolder,
                int timeoutMs, std::string* output, bool withErrors) {
  ChildProcess child = StartProcess(argv, env, outputFolder);
  if (child.pid <= 0) return -1;
  const std::string outPath = child.stdoutPath;
  const std::string errPath = child.stderrPath;
  int status = -1;
  if (!WaitForExit(child, timeoutMs, &status)) {
    StopProcess(child, 500);
    status = -1;
  }
  if (output) *output = ReadText(outPath) + (withErrors ? ReadText(errPath) : std::string());
  unlink(outPath.c_str());
  unlink(errPath.c_str());
  return status;
}

}  // namespace

int RunCommand(const std::vector<std::string>& argv, const ChildEnvironment& env, const std::string& outputFolder,
               int timeoutMs, std::string* output) {
  return RunToItsEnd(argv, env, outputFolder, timeoutMs, output, false);
}

int RunCommandWithErrors(const std::vector<std::string>& argv, const ChildEnvironment& env,
                         const std::string& outputFolder, int timeoutMs, std::string* output) {
  return RunToItsEnd(argv, env, outputFolder, timeoutMs, output, true);
}

// A file that cannot be opened reads as an empty string.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
