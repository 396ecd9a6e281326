// Our stand-in for the handheld's system calls: the millisecond tick, the
// asynchronous key state, the window and message calls, and the file calls.
// The names are the system's; the implementation sits on a small host
// interface (host.h) with a desktop host (SDL2) and a virtual host for tests.
#pragma once

#include <cstddef>
#include <cstdint>

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using SHORT = int16_t;
using BOOL = int;
using UINT = uint32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;


// ---- Time --------------------------------------------------------------

// Milliseconds since the host started; wraps at 2^32.
DWORD GetTickCount();

// Gives the processor away for about ms milliseconds (0: just yield).
void Sleep(DWORD ms);

// ---- Keys --------------------------------------------------------------

// Bit 15: the key is down now. Bit 0: it went down since the previous query
// of the same key (so a press and release between two queries is not lost).
// Codes outside 0..255 are never down.
SHORT GetAsyncKeyState(int vk);

constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_F11 = 0x7A;
constexpr int VK_APP1 = 0xC1;  // the four application buttons
constexpr int VK_APP2 = 0xC2;
constexpr int VK_APP3 = 0xC3;
constexpr int VK_APP4 = 0xC4;

// ---- Windows and messages ----------------------------------------------

struct WindowRecord;
using HWND = WindowRecord*;
using HINSTANCE = void*;
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct RECT {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

struct WNDCLASS {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  int hIcon;
  int hCursor;
  int hbrBackground;
  const char* lpszMenuName;
  const char* lpszClassName;
};

constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_WININICHANGE = 0x001A;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;

constexpr UINT PM_NOREMOVE = 0;
constexpr UINT PM_REMOVE = 1;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOW = 5;
constexpr int32_t CW_USEDEFAULT = INT32_MIN;
constexpr DWORD WS_POPUP = 0x80000000u;
constexpr int BLACK_BRUSH = 4;

inline LPARAM MAKELPARAM(uint32_t low, uint32_t high) {
  return static_cast<LPARAM>(static_cast<uint32_t>((low & 0xFFFF) | (high << 16)));
}
inline uint32_t LOWORD(LPARAM value) { return static_cast<uint32_t>(value) & 0xFFFF; }
inline uint32_t HIWORD(LPARAM value) { return (static_cast<uint32_t>(value) >> 16) & 0xFFFF; }

WORD RegisterClass(const WNDCLASS* windowClass);
HWND CreateWindowEx(DWORD exStyle, const char* className, const char* title, DWORD style,
                    int32_t x, int32_t y, int32_t width, int32_t height, HWND parent,
                    void* menu, HINSTANCE instance, void* param);
HWND FindWindow(const char* className, const char* title);
BOOL ShowWindow(HWND window, int command);
BOOL UpdateWindow(HWND window);
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL MoveWindow(HWND window, int32_t x, int32_t y, int32_t width, int32_t height, BOOL repaint);
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
BOOL PeekMessage(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT remove);
BOOL GetMessage(MSG* message, HWND window, UINT filterMin, UINT filterMax);
BOOL TranslateMessage(const MSG* message);
LRESULT DispatchMessage(const MSG* message);

// Asks the host to hand over what arrived since the last call: key changes
// go into the key state, pointer and window events become messages.
void PumpHostEvents();

// ---- Files -------------------------------------------------------------

using HANDLE = intptr_t;
constexpr HANDLE INVALID_HANDLE_VALUE = -1;

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x8;

// Paths are UTF-8 byte strings.
HANDLE CreateFile(const char* path, DWORD access, DWORD creation);
BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* read);
BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* written);
BOOL FlushFileBuffers(HANDLE file);
BOOL CloseHandle(HANDLE file);
// With MOVEFILE_WRITE_THROUGH the rename is flushed to disk before it returns.
BOOL MoveFileEx(const char* from, const char* to, DWORD flags);
BOOL DeleteFile(const char* path);
// Creates one folder; succeeds also when it exists already.
BOOL CreateDirectory(const char* path);

// The folder of the program's own data: $XDG_DATA_HOME/tavoni, or
// ~/.local/share/tavoni. Returns its length, or 0 when it cannot be told or
// does not fit cap bytes with the terminator.
DWORD GetDataFolder(char* out, DWORD cap);

// Faults the file calls can be told to produce, for tests of what the game
// does when the disk refuses.
struct FileFaultPlan {
  int32_t failCreateForWrite;  // CreateFile with GENERIC_WRITE fails
  int64_t writeBudget;         // bytes WriteFile may still write; -1 without limit
  int32_t failFlush;           // FlushFileBuffers fails
  int32_t failMove;            // MoveFileEx fails
};
extern FileFaultPlan FileFaults;

// ---- Test support ----------------------------------------------------------

// Puts the whole stand-in back to process start: key state, windows,
// message queue and file faults.
void ResetSystem();

// ---- The shell's full-screen call ---------------------------------------

constexpr DWORD SHFS_SHOWTASKBAR = 0x01;
constexpr DWORD SHFS_HIDETASKBAR = 0x02;
constexpr DWORD SHFS_SHOWSIPBUTTON = 0x04;
constexpr DWORD SHFS_HIDESIPBUTTON = 0x08;
constexpr DWORD SHFS_SHOWSTARTICON = 0x10;
constexpr DWORD SHFS_HIDESTARTICON = 0x20;

// Records the request; there is no task bar on the desktop to hide.
BOOL SHFullScreen(HWND window, DWORD state);
// The state of the last SHFullScreen call, and how many there were.
DWORD LastFullScreenState();
uint32_t FullScreenCalls();
