// Starting and ending other processes from tests: the real program, a
// virtual X server and the tools that drive it. Every wait is bounded.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct ChildProcess {
  pid_t pid = -1;
  std::string stdoutPath;
  std::string stderrPath;
};

struct ChildEnvironment {
  std::vector<std::string> set;    // NAME=VALUE, replacing what this process has
  std::vector<std::string> unset;  // names taken away
};

// The full path of a program on PATH (or the argument itself when it holds a
// slash), or "" when there is none.
std::string FindProgram(const std::string& name);

// Starts argv with this process's environment changed as env says. Its
// standard output and error go to files in outputFolder. extraFd, when not
// -1, is handed to the child as its descriptor 3.
ChildProcess StartProcess(const std::vector<std::string>& argv, const ChildEnvironment& env,
                          const std::string& outputFolder, int extraFd = -1);

// Waits up to timeoutMs for the child to end. True when it has; status is
// then its exit code, or 128 + the signal that ended it.
bool WaitForExit(ChildProcess& child, int timeoutMs, int* status);

// Ends the child if it still runs: SIGTERM, then SIGKILL after graceMs.
void StopProcess(ChildProcess& child, int graceMs = 3000);

// Runs argv to its end within timeoutMs and gives its standard output.
// Returns the exit status, or -1 when it did not end in time.
int RunCommand(const std::vector<std::string>& argv, const ChildEnvironment& env, const std::string& outputFolder,
               int timeoutMs, std::string* output);
// The same, giving its standard output followed by its standard error.
int RunCommandWithErrors(const std::vector<std::string>& argv, const ChildEnvironment& env,
                         const std::string& outputFolder, int timeoutMs, std::string* output);

std::string ReadText(const std::string& path);
