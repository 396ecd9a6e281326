// Window classes, windows and the one message queue of the program's thread.
// A window here is a record the program talks to; it moves and hides nothing
// on the user's desktop.
#include <cstdio>
#include <cstring>

#include "system/system.h"
#include "system/system_internal.h"

// Models classes, windows and messages in fixed tables inside one static record. A window handle
// is the address of its slot, so it stays valid until the window closes or the system is reset,
// and a later window may get the same address. A class must be registered before a window can be
// made from it. Messages reach the class's procedure at once through SendToWindow, as on creation
// and showing, or later through the queue: PostMessage puts them in, GetMessage takes them out and
// DispatchMessage delivers them.
struct WindowRecord {
  uint8_t inUse;
  uint8_t visible;
  uint8_t classIndex;
  char title[64];
  RECT rect;
};

// The window of the program's copy in another process, as FindWindow hands
// it out; ShowWindow is the one call that reaches it.
WindowRecord OtherProcessWindow = {};

namespace {

constexpr int MaxClasses = 4;
constexpr int MaxWindows = 4;
constexpr int QueueCapacity = 1024;

struct ClassRecord {
  uint8_t inUse;
  WNDCLASS windowClass;
  char name[64];
};

struct WindowSystem {
  ClassRecord classes[MaxClasses];
  WindowRecord windows[MaxWindows];
  MSG queue[QueueCapacity];
  int head;
  int count;
  DWORD fullScreenState;
  uint32_t fullScreenCalls;
};

WindowSystem Windows;

void CopyName(char* out, size_t cap, const char* name) {
  std::strncpy(out, name ? name : "", cap - 1);
  out[cap - 1] = 0;
}

int FindClass(const char* name) {
  for (int i = 0; i < MaxClasses; ++i) {
    if (Windows.classes[i].inUse && name && std::strcmp(Windows.classes[i].name, name) == 0) return i;
  }
  return -1;
}

// The range test comes first, so a foreign pointer is not read. OtherProcessWindow lies outside
// the table and fails here, which keeps it out of the calls that use this check.
bool IsWindowHandle(HWND window) {
  return window >= Windows.windows && window < Windows.windows + MaxWindows && window->inUse;
}

void TraceCall(const char* name, uint32_t value) {
  char text[48];
  std::snprintf(text, sizeof text, "%s(%#x)", name, static_cast<unsigned>(value));
  TraceSystemCall(text);
}

// Checks the handle again because a queued message can outlive its window; such a message is
// dropped with 0. A class without a procedure gets the default handling.
LRESULT SendToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsWindowHandle(window)) return 0;
  WNDPROC procedure = Windows.classes[window->classIndex].windowClass.lpfnWndProc;
  return procedure ? procedure(window, message, wParam, lParam) : DefWindowProc(window, message, wParam, lParam);
}

}  // namespace

void ResetWindows() {
  std::memset(&Windows, 0, sizeof Windows);
  OtherProcessWindow = WindowRecord{};
}

// Returns a nonzero value made from the slot, 0xC001 for the second one. A missing name, a name
// already registered and a full table all give 0.
WORD RegisterClass(const WNDCLASS* windowClass) {
  TraceSystemCall("RegisterClass");
  if (!windowClass || !windowClass->lpszClassName || FindClass(windowClass->lpszClassName) >= 0) return 0;
  for (int i = 0; i < MaxClasses; ++i) {
    ClassRecord& record = Windows.classes[i];
    if (record.inUse) continue;
    record.inUse = 1;
    record.windowClass = *windowClass;
    CopyName(record.name, sizeof record.name, windowClass->lpszClassName);
    // Points at the record's own copy, so the caller's string need not outlive the call.
    record.windowClass.lpszClassName = record.name;
    return static_cast<WORD>(0xC000 + i);
  }
  return 0;
}

HWND CreateWindowEx(DWORD exStyle, const char* className, const char* title, DWORD style,
                    int32_t x, int32_t y, int32_t width, int32_t height, HWND parent,
                    void* menu, HINSTANCE instance, void* param) {
  TraceSystemCall("CreateWindowEx");
  const int classIndex = FindClass(className);
  if (classIndex < 0) return nullptr;
  for (WindowRecord& window : Windows.windows) {
    if (window.inUse) continue;
    window = WindowRecord{};
    // Must be set before WM_CREATE goes out, since SendToWindow ignores a slot that is not in use.
    window.inUse = 1;
    window.classIndex = static_cast<uint8_t>(classIndex);
    CopyName(window.title, sizeof window.title, title);
    // A default position puts the window below the task bar.
    const int32_t left = x == CW_USEDEFAULT ? 0 : x;
    const int32_t top = y == CW_USEDEFAULT ? 26 : y;
    window.rect = RECT{left, top, left + width, top + height};
    SendToWindow(&window, WM_CREATE, 0, 0);
    return &window;
  }
  return nullptr;
}

// A null class or title matches any window, and the lowest slot wins. When the class that instance
// lookup serves has no window here, the search also tries to take the instance lock: a first start
// becomes the owner and gets nullptr, while a later one gets OtherProcessWindow.
HWND FindWindow(const char* className, const char* title) {
  for (WindowRecord& window : Windows.windows) {
    if (!window.inUse) continue;
    if (className && std::strcmp(Windows.classes[window.classIndex].name, className) != 0) continue;
    if (title && std::strcmp(window.title, title) != 0) continue;
    return &window;
  }
  // The program's own class is looked for in the user's other processes too.
  if (!title && LookUpInstance(className) == InstanceRunsElsewhere) {
    OtherProcessWindow.inUse = 1;
    OtherProcessWindow.visible = 1;
    return &OtherProcessWindow;
  }
  return nullptr;
}

// For a window of this process the result is whether it was visible before, not whether the call
// worked, and WM_ACTIVATE is sent only on the change from hidden to shown. For the other process's
// window it is 1 only when SW_SHOW was asked and the request was sent.
BOOL ShowWindow(HWND window, int command) {
  if (window == &OtherProcessWindow && window->inUse) {
    TraceCall("ShowWindow.other", static_cast<uint32_t>(command));
    return command == SW_SHOW && SendShowRequest() ? 1 : 0;
  }
  if (!IsWindowHandle(window)) return 0;
  TraceCall("ShowWindow", static_cast<uint32_t>(command));
  const BOOL wasVisible = window->visible;
  window->visible = command != SW_HIDE;
  // Showing a window activates it.
  if (window->visible && !wasVisible) SendToWindow(window, WM_ACTIVATE, WA_ACTIVE, 0);
  return wasVisible;
}

BOOL IsWindowVisible(HWND window) {
  return IsWindowHandle(window) && window->visible ? 1 : 0;
}

BOOL UpdateWindow(HWND window) {
  TraceSystemCall("UpdateWindow");
  return IsWindowHandle(window) ? 1 : 0;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  if (!IsWindowHandle(window) || !rect) return 0;
  *rect = window->rect;
  return 1;
}

BOOL MoveWindow(HWND window, int32_t x, int32_t y, int32_t width, int32_t height, BOOL repaint) {
  if (!IsWindowHandle(window)) return 0;
  TraceSystemCall("MoveWindow");
  window->rect = RECT{x, y, x + width, y + height};
  return 1;
}

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsWindowHandle(window)) return 0;
  switch (message) {
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(std::strlen(window->title));
    case WM_GETTEXT: {
      // wParam characters fit, the terminator included; returns those copied.
      char* out = reinterpret_cast<char*>(lParam);
      if (!out || wParam == 0) return 0;
      const size_t length = std::strlen(window->title);
      // With the title "abcdef" and wParam 4, three characters and the terminator are written and
      // 3 is returned. A wParam of 0 has already left, as 0 - 1 would become a huge size.
      const size_t copied = length < wParam - 1 ? length : wParam - 1;
      std::memcpy(out, window->title, copied);
      out[copied] = 0;
      return static_cast<LRESULT>(copied);
    }
    case WM_CLOSE:
      // WM_DESTROY goes out while the slot is still in use; once it is freed, SendToWindow would
      // drop the message.
      SendToWindow(window, WM_DESTROY, 0, 0);
      window->inUse = 0;
      return 0;
    default:
      return 0;
  }
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (Windows.count == QueueCapacity) return 0;
  // The queue is a ring: with head 1020 and count 10 the new message goes to 1030 % 1024 = 6.
  const int tail = (Windows.head + Windows.count) % QueueCapacity;
  Windows.queue[tail] = MSG{window, message, wParam, lParam};
  ++Windows.count;
  return 1;
}

void PostQuitMessage(int exitCode) {
  PostMessage(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0);
}

BOOL PeekMessage(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT remove) {
  if (Windows.count == 0) return 0;
  *message = Windows.queue[Windows.head];
  if (remove == PM_REMOVE) {
    Windows.head = (Windows.head + 1) % QueueCapacity;
    --Windows.count;
  }
  return 1;
}

BOOL GetMessage(MSG* message, HWND window, UINT filterMin, UINT filterMax) {
  // The drain asks only once PeekMessage has seen a message, so nothing here
  // waits: with the queue empty the answer is the system's error, -1.
  if (!PeekMessage(message, window, filterMin, filterMax, PM_REMOVE)) return -1;
  // A message loop must test for a result above 0: the -1 of an empty queue also counts as true.
  return message->message == WM_QUIT ? 0 : 1;
}

BOOL TranslateMessage(const MSG* message) {
  return 0;
}

LRESULT DispatchMessage(const MSG* message) {
  if (!message->hwnd) return 0;
  return SendToWindow(message->hwnd, message->message, message->wParam, message->lParam);
}

BOOL SHFullScreen(HWND window, DWORD state) {
  TraceCall("SHFullScreen", state);
  Windows.fullScreenState = state;
  ++Windows.fullScreenCalls;
  return 1;
}

DWORD LastFullScreenState() {
  return Windows.fullScreenState;
}

uint32_t FullScreenCalls() {
  return Windows.fullScreenCalls;
}

// Also removes the key query hook and gives up the instance lock. The host set with UseHost stays.
void ResetSystem() {
  ResetKeyStates();
  ResetWindows();
  ResetFileFaults();
  ResetMemoryFaults();
  DisableInstanceLookup();
  ResetSystemTrace();
}
