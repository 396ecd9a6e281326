/*
 * Converts the wide command line that Windows keeps to UTF-8, falling back to argv if it cannot be
 * split, and points stdout and stderr at the parent's console when the process has no error
 * stream.
 */
#include "system/command_line.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>

#include "system/windows_text.h"

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) {
    std::string text;
    WideToUtf8(wide[i], &text);
    arguments.push_back(text);
  }
  // The pointers and their strings share one block, so this single call releases both.
  LocalFree(wide);
  return arguments;
}

void UseStartingTerminal() {
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (error && error != INVALID_HANDLE_VALUE) return;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  std::freopen("CONOUT$", "w", stdout);
  std::freopen("CONOUT$", "w", stderr);
}
