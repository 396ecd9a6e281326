/*
 * Opens streams through the wide C calls, and turns a system file handle into a stream by way of a
 * C descriptor.
 */
#include "system/file_stream.h"

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <string>

#include "system/windows_text.h"

FILE* OpenFileStream(const char* path, const char* mode) {
  std::wstring widePath;
  std::wstring wideMode;
  if (!Utf8ToWide(path, &widePath) || !Utf8ToWide(mode, &wideMode)) {
    // Sets errno because no C call has run to do so.
    errno = EINVAL;
    return nullptr;
  }
  return _wfopen(widePath.c_str(), wideMode.c_str());
}

FILE* StreamOfFile(intptr_t file, const char* mode) {
  const int descriptor = _open_osfhandle(file, _O_BINARY);
  return descriptor < 0 ? nullptr : _fdopen(descriptor, mode);
}
