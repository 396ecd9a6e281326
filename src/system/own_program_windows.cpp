/*
 * Starts the running executable again with a command line built from the quoted arguments, and
 * keeps the process handle as the OwnCopy. OwnCopyRuns polls that handle without waiting and
 * closes it once the process has ended.
 */
#include "system/own_program.h"

#include <windows.h>

#include "system/windows_text.h"

namespace {

// One argument as the C runtime's parser of the command line reads it back:
// in quotes, with the backslashes before a quote (and before the closing
// one) doubled.
std::wstring Quoted(const std::wstring& arg) {
  std::wstring out = L"\"";
  size_t slashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    // Backslashes are held back until the next character shows what they mean: one before a quote
    // becomes three and then the quote, while the one in C:\x stays single.
    out.append(c == L'"' ? 2 * slashes + 1 : slashes, L'\\');
    slashes = 0;
    out += c;
  }
  out.append(2 * slashes, L'\\');
  return out + L"\"";
}

}  // namespace

OwnCopy StartOwnCopy(const std::vector<std::string>& args) {
  wchar_t program[32768];
  const DWORD length = GetModuleFileNameW(nullptr, program, sizeof program / sizeof program[0]);
  // A length equal to the buffer's size means the path was cut.
  if (length == 0 || length >= sizeof program / sizeof program[0]) return NoOwnCopy;
  std::wstring line;
  for (const std::string& arg : args) {
    std::wstring wide;
    if (!Utf8ToWide(arg.c_str(), &wide)) return NoOwnCopy;
    line += (line.empty() ? L"" : L" ") + Quoted(wide);
  }
  STARTUPINFOW start = {};
  start.cb = sizeof start;
  PROCESS_INFORMATION started = {};
  // CreateProcessW may write into the command line, so it gets the string's own buffer.
  if (!CreateProcessW(program, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &started)) {
    return NoOwnCopy;
  }
  CloseHandle(started.hThread);
  return reinterpret_cast<OwnCopy>(started.hProcess);
}

bool OwnCopyRuns(OwnCopy* copy) {
  if (*copy == NoOwnCopy) return false;
  const HANDLE process = reinterpret_cast<HANDLE>(*copy);
  if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) return true;
  CloseHandle(process);
  *copy = NoOwnCopy;
  return false;
}
