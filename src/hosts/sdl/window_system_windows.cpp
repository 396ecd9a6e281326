// The desktop host's window system on Windows: SDL's window and renderers
// over Win32 and Direct3D. No X11 here.
#include "hosts/sdl/window_system.h"

#include <SDL_syswm.h>
#include <d3d11.h>
#include <dxgi.h>
#include <windows.h>

#include <cwchar>

namespace {

struct SessionWatch {
  HWND window;
  WNDPROC sdlProc;
  void (*onEnd)();
};

SessionWatch Watch = {nullptr, nullptr, nullptr};
void (*DisplayLost)() = nullptr;

// In front of SDL's window procedure: the end of the session is a message
// sent to the window, and the process may be ended as soon as it returns.
LRESULT CALLBACK SessionProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_QUERYENDSESSION) return TRUE;
  if (message == WM_ENDSESSION && wParam && Watch.onEnd) Watch.onEnd();
  return CallWindowProcW(Watch.sdlProc, window, message, wParam, lParam);
}

bool NamesSoftwareAdapter(const wchar_t* name) {
  static const wchar_t* const Software[] = {L"Basic Render", L"WARP", L"llvmpipe", L"softpipe", L"swrast"};
  for (const wchar_t* part : Software) {
    if (std::wcsstr(name, part)) return true;
  }
  return false;
}

}  // namespace

// The host's calls of sdl_host.h and sdl_host_parts.h, defined here without
// their headers, which bring the stand-in system's names. A Windows desktop
// does not go away under its programs: the lost display's handler is kept,
// and never called.
void WatchForDisplayLoss() {}

void SetSdlDisplayLostHandler(void (*handler)()) {
  DisplayLost = handler;
}

void SetSdlSessionEndHandler(void (*handler)()) {
  Watch.onEnd = handler;
}

void WatchSessionEnd(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WINDOWS) return;
  HWND handle = info.info.win.window;
  if (Watch.window == handle) return;
  Watch.window = handle;
  Watch.sdlProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SessionProc)));
}

const char* PreferredRenderDriver() {
  return "direct3d11";
}

bool RendererAdapterIsSoftware(SDL_Renderer* renderer) {
  ID3D11Device* device = SDL_RenderGetD3D11Device(renderer);
  if (!device) return false;
  bool software = false;
  IDXGIDevice* dxgi = nullptr;
  if (SUCCEEDED(device->QueryInterface(__uuidof(IDXGIDevice), reinterpret_cast<void**>(&dxgi)))) {
    IDXGIAdapter* adapter = nullptr;
    DXGI_ADAPTER_DESC description;
    if (SUCCEEDED(dxgi->GetAdapter(&adapter)) && SUCCEEDED(adapter->GetDesc(&description))) {
      // Microsoft's own rasteriser has the vendor 0x1414.
      software = description.VendorId == 0x1414 || NamesSoftwareAdapter(description.Description);
    }
    if (adapter) adapter->Release();
    dxgi->Release();
  }
  device->Release();
  return software;
}

bool MayHaveGpu() {
  return true;
}

bool HasRenderNode(const char*) {
  return false;
}

bool AcceleratedRendererDrawsInSoftware(bool (*)(SDL_Renderer*)) {
  return false;
}
