// Our stand-in for the handheld's system calls: the millisecond tick, the
// asynchronous key state, the window and message calls, and the file calls.
// The names are the system's; the implementation sits on a small host
// interface (host.h) with a desktop host (SDL2) and a virtual host for tests.
#pragma once

#include <cstddef>
#include <cstdint>

#include "system/instance.h"
#include "system/stop_requests.h"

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
// Sees every key query's answer and gives the one the caller gets (a
// recording keeps it, a replay answers in the host's place); nullptr: none.
using KeyQueryHook = SHORT (*)(SHORT hostResult);
void SetKeyQueryHook(KeyQueryHook hook);
// The key state's two tables of 256 codes: down now, and the latch of a
// press since the last query. A save state keeps and restores them whole.
uint8_t* KeyDownStates();
uint8_t* KeyLatchStates();

constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_SNAPSHOT = 0x2C;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_LWIN = 0x5B;
constexpr int VK_RWIN = 0x5C;
constexpr int VK_APPS = 0x5D;
constexpr int VK_NUMPAD0 = 0x60;  // to VK_NUMPAD9 = 0x69
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
constexpr int VK_F1 = 0x70;  // to VK_F24 = 0x87
constexpr int VK_F11 = 0x7A;
constexpr int VK_NUMLOCK = 0x90;
constexpr int VK_SCROLL = 0x91;
constexpr int VK_LSHIFT = 0xA0;
constexpr int VK_RSHIFT = 0xA1;
constexpr int VK_LCONTROL = 0xA2;
constexpr int VK_RCONTROL = 0xA3;
constexpr int VK_LMENU = 0xA4;
constexpr int VK_RMENU = 0xA5;
constexpr int VK_OEM_1 = 0xBA;       // ;:
constexpr int VK_OEM_PLUS = 0xBB;    // =+
constexpr int VK_OEM_COMMA = 0xBC;   // ,<
constexpr int VK_OEM_MINUS = 0xBD;   // -_
constexpr int VK_OEM_PERIOD = 0xBE;  // .>
constexpr int VK_OEM_2 = 0xBF;       // /?
constexpr int VK_OEM_3 = 0xC0;       // `~
constexpr int VK_OEM_4 = 0xDB;       // [{
constexpr int VK_OEM_5 = 0xDC;       // backslash |
constexpr int VK_OEM_6 = 0xDD;       // ]}
constexpr int VK_OEM_7 = 0xDE;       // '"
constexpr int VK_OEM_102 = 0xE2;     // the extra key beside left Shift
constexpr int VK_APP1 = 0xC1;  // the four application buttons
constexpr int VK_APP2 = 0xC2;
constexpr int VK_APP3 = 0xC3;
constexpr int VK_APP4 = 0xC4;

// ---- Windows and messages ----------------------------------------------

struct WindowRecord;
using HWND = WindowRecord*;
using HINSTANCE = void*;
struct IconResource;
using HICON = const IconResource*;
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
  HICON hIcon;
  int hCursor;
  int hbrBackground;
  const char* lpszMenuName;
  const char* lpszClassName;
};

constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_WININICHANGE = 0x001A;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr WPARAM MK_LBUTTON = 0x0001;  // with a stylus message: the pen is down

constexpr UINT PM_NOREMOVE = 0;
constexpr UINT PM_REMOVE = 1;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOW = 5;
constexpr WPARAM WA_INACTIVE = 0;
constexpr WPARAM WA_ACTIVE = 1;
constexpr int32_t CW_USEDEFAULT = INT32_MIN;
constexpr DWORD WS_POPUP = 0x80000000u;
constexpr int BLACK_BRUSH = 4;

inline LPARAM MAKELPARAM(uint32_t low, uint32_t high) {
  return static_cast<LPARAM>(static_cast<uint32_t>((low & 0xFFFF) | (high << 16)));
}
inline uint32_t LOWORD(LPARAM value) { return static_cast<uint32_t>(value) & 0xFFFF; }
inline uint32_t HIWORD(LPARAM value) { return (static_cast<uint32_t>(value) >> 16) & 0xFFFF; }

WORD RegisterClass(const WNDCLASS* windowClass);
// Creates the window and sends it WM_CREATE before returning.
HWND CreateWindowEx(DWORD exStyle, const char* className, const char* title, DWORD style,
                    int32_t x, int32_t y, int32_t width, int32_t height, HWND parent,
                    void* menu, HINSTANCE instance, void* param);
// Finds a window of this process by class and title (nullptr: any). A class
// named in EnableInstanceLookup is looked for in the other processes of the
// user as well; see there.
HWND FindWindow(const char* className, const char* title);
// Showing a hidden window activates it (WM_ACTIVATE). On a window of another
// process, SW_SHOW asks that process to show and raise its window, and
// gives 1 only when it answered within a few seconds (a stopped or hung
// copy does not); it never waits longer.
BOOL ShowWindow(HWND window, int command);
BOOL IsWindowVisible(HWND window);
BOOL UpdateWindow(HWND window);
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL MoveWindow(HWND window, int32_t x, int32_t y, int32_t width, int32_t height, BOOL repaint);
// The default handling: WM_GETTEXTLENGTH and WM_GETTEXT give the title,
// WM_CLOSE destroys the window (WM_DESTROY); everything else gives 0.
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
BOOL PeekMessage(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT remove);
// Takes the next message that PeekMessage has seen; it never waits (-1 when
// the queue is empty).
BOOL GetMessage(MSG* message, HWND window, UINT filterMin, UINT filterMax);
BOOL TranslateMessage(const MSG* message);
LRESULT DispatchMessage(const MSG* message);

// Asks the host to hand over what arrived since the last call: key changes
// go into the key state, pointer and window events become messages. A
// request of a later start to show the window is served here too.
void PumpHostEvents();

// ---- The running copy, across processes: system/instance.h ---------------
// ---- Requests to end the program from outside: system/stop_requests.h -----

// ---- Icons ---------------------------------------------------------------

// A built-in icon: its pictures, largest first, as 0xAARRGGBB pixels.
struct IconImage {
  int32_t size;  // width and height
  const uint32_t* pixels;
};
struct IconResource {
  int32_t id;
  int32_t imageCount;
  const IconImage* images;
};

// The program's icon of this resource number, or nullptr when it has none.
HICON LoadIcon(HINSTANCE instance, int resourceId);

// ---- Memory --------------------------------------------------------------

constexpr UINT LMEM_FIXED = 0;
constexpr UINT LMEM_ZEROINIT = 0x40;
void* LocalAlloc(UINT flags, size_t bytes);
void* LocalFree(void* memory);

// Makes the next allocations fail, for tests of what start-up does then.
struct MemoryFaultPlan {
  int32_t failAllocations;  // LocalAlloc calls that still fail
};
extern MemoryFaultPlan MemoryFaults;

// ---- Files -------------------------------------------------------------

using HANDLE = intptr_t;
constexpr HANDLE INVALID_HANDLE_VALUE = -1;

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x8;

constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_DEVICE = 0x40;  // anything else: a pipe, a device, a socket
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

// Paths are UTF-8 byte strings. A call that fails leaves the system's reason
// in errno.
// What path is (a link is followed): INVALID_FILE_ATTRIBUTES when it cannot
// be told, ENOENT in errno when nothing is there.
DWORD GetFileAttributes(const char* path);
HANDLE CreateFile(const char* path, DWORD access, DWORD creation);
BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* read);
BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* written);
BOOL FlushFileBuffers(HANDLE file);
BOOL CloseHandle(HANDLE file);
// With MOVEFILE_WRITE_THROUGH the rename is flushed to disk before it returns.
BOOL MoveFileEx(const char* from, const char* to, DWORD flags);
BOOL DeleteFile(const char* path);
// Creates a new, empty file of a name no one has used, beside path
// ("<path>.XXXXXX", the same folder so that it can be renamed over path),
// open for writing and for this process alone: no existing name is opened,
// a planted link included. permissions are the file's mode bits (0600, or
// 0644), less the umask. Its name goes to temporaryPath.
HANDLE CreateTemporaryFile(const char* path, DWORD permissions, char* temporaryPath, DWORD cap);
// Creates one folder; succeeds also when it exists already.
BOOL CreateDirectory(const char* path);

// The folder of the program's own data: $XDG_DATA_HOME/tavoni, or
// ~/.local/share/tavoni (Windows: %APPDATA%\tavoni). Returns its length, or 0 when it cannot be told or
// does not fit cap bytes with the terminator.
DWORD GetDataFolder(char* out, DWORD cap);
// What the system writes between a folder and a name in it: '/' (Windows:
// '\\', which takes '/' as well).
extern const char PathSeparator;
// The folder of the program's configuration: $XDG_CONFIG_HOME/tavoni, or
// ~/.config/tavoni. The same rules as GetDataFolder. On Windows both are
// %APPDATA%\tavoni.
DWORD GetConfigFolder(char* out, DWORD cap);
// The folder of what the program keeps of its past runs (its messages):
// $XDG_STATE_HOME/tavoni, or ~/.local/state/tavoni (Windows:
// %LOCALAPPDATA%\tavoni). The same rules as GetDataFolder.
DWORD GetStateFolder(char* out, DWORD cap);
// The folder the program's pictures go to: tavoni in the user's pictures
// folder (see NativePicturesHome), by default ~/Pictures/tavoni. The same
// rules as GetDataFolder.
DWORD GetPicturesFolder(char* out, DWORD cap);

// Faults the file calls can be told to produce, for tests of what the game
// does when the disk refuses.
struct FileFaultPlan {
  int32_t failCreateForWrite;  // CreateFile with GENERIC_WRITE fails
  int64_t writeBudget;         // bytes WriteFile may still write; -1 without limit
  int32_t failFlush;           // FlushFileBuffers fails
  int32_t failMove;            // MoveFileEx fails
  int32_t failRead;            // ReadFile fails (an I/O error)
};
extern FileFaultPlan FileFaults;

// ---- Test support ----------------------------------------------------------

// Puts the whole stand-in back to process start: key state, windows,
// message queue, file and memory faults, the instance lookup and the trace.
void ResetSystem();

// A record of the calls that start-up and shut-down make of the system and
// of the display interface, one name a call (with SHFullScreen's state and
// ShowWindow's command), for tests that check their order. Off until
// started; holds the last few thousand characters.
void StartSystemTrace();
const char* SystemTrace();
void TraceSystemCall(const char* name);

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
