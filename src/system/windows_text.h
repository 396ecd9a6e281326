// UTF-8, the text of the program, and UTF-16, the text of the Windows API.
// Windows only.
#pragma once

#include <string>

// False when the text is not valid in its encoding.
bool Utf8ToWide(const char* text, std::wstring* out);
bool WideToUtf8(const wchar_t* text, std::string* out);
