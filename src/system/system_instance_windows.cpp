// The running copy of the program on Windows. The copy that runs holds a
// named mutex of the user's session and a hidden window of its own; a later
// start that finds the mutex taken lets the running copy take the
// foreground and posts it a registered message through that window. The
// game's thread drains the window's messages with every frame's events.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "system/instance.h"
#include "system/windows_text.h"

namespace {

constexpr wchar_t ListenerClass[] = L"tavoni-instance";
constexpr wchar_t ShowMessageName[] = L"tavoni-show-window";
// How long a later start waits for the running copy to answer.
constexpr UINT AnswerWaitMs = 5000;

struct InstanceRegistry {
  bool enabled;
  bool owned;  // this process holds the mutex
  char className[64];
  std::wstring name;  // of the mutex and of the listening window
  HANDLE mutex;
  HWND listener;
  UINT showMessage;
  int requests;
};

InstanceRegistry Registry = {false, false, "", L"", nullptr, nullptr, 0, 0};

bool Fail(char* error, size_t errorSize, const char* what) {
  if (error && errorSize) std::snprintf(error, errorSize, "%s", what);
  return false;
}

LRESULT CALLBACK ListenerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == Registry.showMessage && Registry.showMessage != 0) {
    ++Registry.requests;
    return 1;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// A hidden top-level window, found by its class and the registry's name.
void Listen() {
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = ListenerProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = ListenerClass;
  RegisterClassW(&windowClass);  // fails harmlessly when it is there already
  Registry.listener = CreateWindowExW(0, ListenerClass, Registry.name.c_str(), WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                      windowClass.hInstance, nullptr);
}

// The name of the mutex: the class, the user, and a folder a test chose
// (which keeps its copies apart from everyone else's).
std::wstring InstanceName(const char* className, const char* folder) {
  std::wstring name = L"Local\\tavoni-";
  std::wstring part;
  if (Utf8ToWide(className, &part)) name += part;
  wchar_t user[257];
  DWORD userLength = 257;
  if (GetUserNameW(user, &userLength)) name += L"-" + std::wstring(user);
  if (folder) {
    // Backslashes are not allowed in a mutex name past its namespace.
    uint32_t hash = 2166136261u;
    for (const char* p = folder; *p; ++p) hash = (hash ^ static_cast<uint8_t>(*p)) * 16777619u;
    wchar_t text[16];
    std::swprintf(text, 16, L"-%08x", hash);
    name += text;
  }
  return name;
}

}  // namespace

bool EnableInstanceLookup(const char* className, const char* folder, char* error, size_t errorSize) {
  DisableInstanceLookup();
  if (!className || !className[0] || std::strlen(className) >= sizeof Registry.className) {
    return Fail(error, errorSize, "no class name");
  }
  Registry.showMessage = RegisterWindowMessageW(ShowMessageName);
  if (Registry.showMessage == 0) return Fail(error, errorSize, "no window message for the running copy");
  std::snprintf(Registry.className, sizeof Registry.className, "%s", className);
  Registry.name = InstanceName(className, folder);
  Registry.enabled = true;
  return true;
}

void DisableInstanceLookup() {
  if (Registry.listener) DestroyWindow(Registry.listener);
  if (Registry.mutex) {
    if (Registry.owned) ReleaseMutex(Registry.mutex);
    CloseHandle(Registry.mutex);
  }
  Registry = InstanceRegistry{false, false, "", L"", nullptr, nullptr, 0, 0};
}

const char* InstanceClassName() {
  return Registry.enabled ? Registry.className : "";
}

InstanceLookupResult LookUpInstance(const char* className) {
  if (!Registry.enabled || !className || std::strcmp(className, Registry.className) != 0) return InstanceLookupOff;
  if (Registry.owned) return InstanceIsThisProcess;
  HANDLE mutex = CreateMutexW(nullptr, TRUE, Registry.name.c_str());
  if (!mutex) {
    // A lock that cannot be had says nothing about another copy: the
    // program runs without the rule rather than not at all.
    Registry.enabled = false;
    return InstanceLookupOff;
  }
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return InstanceRunsElsewhere;
  }
  Registry.mutex = mutex;
  Registry.owned = true;
  Listen();
  return InstanceIsThisProcess;
}

bool SendShowRequest() {
  if (!Registry.enabled || Registry.owned) return false;
  // The running copy makes its window right after taking the mutex; a start
  // that comes in between waits a moment for it.
  for (int attempt = 0; attempt < 50; ++attempt) {
    HWND running = FindWindowW(ListenerClass, Registry.name.c_str());
    if (running) {
      DWORD process = 0;
      GetWindowThreadProcessId(running, &process);
      // The running copy may bring its window to the front: this start was
      // the user's last input.
      if (process) AllowSetForegroundWindow(process);
      // Answered at the running copy's next drain of events; a stopped or
      // hung copy answers nothing, and the wait ends.
      DWORD_PTR answer = 0;
      return SendMessageTimeoutW(running, Registry.showMessage, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, AnswerWaitMs,
                                 &answer) != 0 &&
             answer == 1;
    }
    Sleep(20);
  }
  return false;
}

int TakeShowRequests() {
  if (!Registry.listener) return 0;
  // The game's thread drains its messages with the host's events; these are
  // taken here as well, in case no host drains them.
  MSG message;
  while (PeekMessageW(&message, Registry.listener, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  const int requests = Registry.requests;
  Registry.requests = 0;
  return requests;
}
