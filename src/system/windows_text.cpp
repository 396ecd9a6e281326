/*
 * Each conversion calls the API twice: first without a buffer, to measure the text and reject
 * invalid input, then to fill a string of that size.
 */
#include "system/windows_text.h"

#include <windows.h>

bool Utf8ToWide(const char* text, std::wstring* out) {
  out->clear();
  if (!text[0]) return true;
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
  if (length <= 0) return false;
  out->resize(static_cast<size_t>(length));
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, &(*out)[0], length);
  // Given -1, the API counts the terminating zero too: "ab" measures 3 and must end with size 2.
  out->resize(static_cast<size_t>(length - 1));
  return true;
}

bool WideToUtf8(const wchar_t* text, std::string* out) {
  out->clear();
  if (!text[0]) return true;
  const int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return false;
  out->resize(static_cast<size_t>(length));
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, &(*out)[0], length, nullptr, nullptr);
  out->resize(static_cast<size_t>(length - 1));
  return true;
}
