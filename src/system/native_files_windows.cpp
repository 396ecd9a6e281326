// The file calls of Windows beneath the stand-in's: UTF-8 paths through the
// wide API, no text mode anywhere, replace-on-rename with MoveFileExW.
#include <windows.h>
#include <ntsecapi.h>
#include <shlobj.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "system/native_files.h"
#include "system/windows_text.h"

namespace {

// The system's reason for the last failure, as errno.
int ErrnoOf(DWORD error) {
  // Callers branch on some of these values: ReadWholeFile takes ENOENT and ENOTDIR for a missing
  // file, and OpenLogForAppend goes on to the existing log on EEXIST. Moving an error to another
  // group changes what they do; an error not listed becomes EIO.
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    default:
      return EIO;
  }
}

// Sets errno and passes result through, so a failing call can be answered in one return statement.
// It must come straight after the failing call, since another system call in between may replace
// the last error.
template <typename T>
T Failed(T result) {
  errno = ErrnoOf(GetLastError());
  return result;
}

// Sets errno itself when the text cannot be converted, so callers return their failure value
// directly and do not go through Failed, which would overwrite EINVAL with an unrelated last
// error.
bool Wide(const char* path, std::wstring* out) {
  if (!Utf8ToWide(path, out)) {
    errno = EINVAL;
    return false;
  }
  return true;
}

HANDLE AsHandle(intptr_t file) {
  return reinterpret_cast<HANDLE>(file);
}

intptr_t FromHandle(HANDLE file) {
  return file == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<intptr_t>(file);
}

// Others may read, write and rename the file while it is open here, as on
// Linux.
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Someone else has the old file open without letting it be renamed over
// (most programs open files so): its bytes are replaced where they lie, from
// the complete, flushed temporary file, which then goes.
bool ReplaceInPlace(const std::wstring& from, const std::wstring& to) {
  // The source is read whole into memory before the target is opened, so a source that cannot be
  // read leaves the old file untouched.
  HANDLE source = CreateFileW(from.c_str(), GENERIC_READ, ShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
  if (source == INVALID_HANDLE_VALUE) return Failed(false);
  std::string bytes;
  char piece[4096];
  DWORD length = 0;
  bool read = true;
  while ((read = ReadFile(source, piece, sizeof piece, &length, nullptr) != 0) && length > 0) bytes.append(piece, length);
  // Taken before CloseHandle, which may change the last error.
  const DWORD readError = GetLastError();
  CloseHandle(source);
  if (!read) {
    errno = ErrnoOf(readError);
    return false;
  }
  // OPEN_EXISTING keeps the old bytes until they are written over; the file is not emptied on
  // opening.
  HANDLE target = CreateFileW(to.c_str(), GENERIC_WRITE, ShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_WRITE_THROUGH,
                              nullptr);
  if (target == INVALID_HANDLE_VALUE) return Failed(false);
  DWORD written = 0;
  const DWORD size = static_cast<DWORD>(bytes.size());
  // SetEndOfFile cuts the file where the write ended: 60 new bytes over an old file of 100 leave
  // 60, not 60 new and 40 old ones. The order matters, as the cut falls at the current position.
  const bool ok = WriteFile(target, bytes.data(), size, &written, nullptr) && written == size && SetEndOfFile(target) &&
                  FlushFileBuffers(target);
  const DWORD why = GetLastError();
  CloseHandle(target);
  if (!ok) {
    errno = ErrnoOf(why);
    return false;
  }
  // The new bytes are in place by now, so a temporary file that cannot be deleted does not turn
  // the result into a failure.
  DeleteFileW(from.c_str());
  return true;
}

bool KnownFolder(const KNOWNFOLDERID& id, char* out, size_t cap) {
  PWSTR folder = nullptr;
  // KF_FLAG_CREATE makes the folder when it is not there yet. The returned pointer has to be freed
  // after a failure as well, and CoTaskMemFree accepts null.
  if (SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &folder) != S_OK) {
    CoTaskMemFree(folder);
    return false;
  }
  std::string text;
  const bool ok = WideToUtf8(folder, &text);
  CoTaskMemFree(folder);
  // The final zero is copied too, so a text of cap bytes is already one too long: cap 10 takes at
  // most 9 bytes.
  if (!ok || text.empty() || text.size() >= cap) return false;
  std::memcpy(out, text.c_str(), text.size() + 1);
  return true;
}

}  // namespace

extern const char PathSeparator = '\\';

NativeFileKind NativeKindOf(const char* path) {
  std::wstring name;
  if (!Wide(path, &name)) return NativeNothing;
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return Failed(NativeNothing);
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return NativeFolder;
  if (attributes & FILE_ATTRIBUTE_DEVICE) return NativeOther;
  // A named pipe or a console has attributes too; only a disk file is a
  // regular one.
  HANDLE file = CreateFileW(name.c_str(), 0, ShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  // The attributes could be read, so something is there, even though it cannot be opened now. It
  // counts as regular, and a later attempt to open it gives the reason.
  if (file == INVALID_HANDLE_VALUE) return NativeRegular;
  const DWORD type = GetFileType(file);
  CloseHandle(file);
  return type == FILE_TYPE_DISK ? NativeRegular : NativeOther;
}

NativeFileKind NativeKindOfName(const char* path) {
  std::wstring name;
  if (!Wide(path, &name)) return NativeNothing;
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return Failed(NativeNothing);
  // The kind of reparse point is not looked at, so a folder junction reads as NativeLink too. This
  // test comes first because NativeKindOf would report such a junction as a folder.
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return NativeLink;
  return NativeKindOf(path);
}

intptr_t NativeOpen(const char* path, bool read, bool write, bool createAlways) {
  std::wstring name;
  if (!Wide(path, &name)) return -1;
  const DWORD access = (read ? GENERIC_READ : 0) | (write ? GENERIC_WRITE : 0);
  HANDLE file = CreateFileW(name.c_str(), access, ShareAll, nullptr, createAlways ? CREATE_ALWAYS : OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  return file == INVALID_HANDLE_VALUE ? Failed(-1) : FromHandle(file);
}

// permissions has no counterpart here and is not used; with null security attributes the file gets
// the default access rights.
intptr_t NativeCreateNew(const char* path, uint32_t permissions) {
  std::wstring name;
  if (!Wide(path, &name)) return -1;
  // CREATE_NEW opens no name that is there, a link included; nobody else
  // may open the file while it is being written.
  HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  return file == INVALID_HANDLE_VALUE ? Failed(-1) : FromHandle(file);
}

intptr_t NativeOpenForAppend(const char* path) {
  std::wstring name;
  if (!Wide(path, &name)) return -1;
  // With FILE_APPEND_DATA and no general write access, each write lands at the end of the file,
  // wherever other writers have moved it. FILE_FLAG_OPEN_REPARSE_POINT opens a link itself, so the
  // file it points to is not written.
  HANDLE file = CreateFileW(name.c_str(), FILE_APPEND_DATA, ShareAll, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  return file == INVALID_HANDLE_VALUE ? Failed(-1) : FromHandle(file);
}

int64_t NativeRead(intptr_t file, void* buffer, uint32_t count) {
  DWORD done = 0;
  if (!ReadFile(AsHandle(file), buffer, count, &done, nullptr)) {
    // The far end of a pipe was closed: the end of the file.
    if (GetLastError() == ERROR_BROKEN_PIPE) return 0;
    return Failed(-1);
  }
  // At the end of a disk file ReadFile succeeds with no bytes moved, which gives the 0 that
  // callers stop on.
  return done;
}

int64_t NativeWrite(intptr_t file, const void* buffer, uint32_t count) {
  DWORD done = 0;
  if (!WriteFile(AsHandle(file), buffer, count, &done, nullptr)) return Failed(-1);
  return done;
}

bool NativeFlush(intptr_t file) {
  // FlushFileBuffers needs a handle opened for writing; one opened for reading alone fails here
  // with EACCES.
  return FlushFileBuffers(AsHandle(file)) ? true : Failed(false);
}

bool NativeClose(intptr_t file) {
  return CloseHandle(AsHandle(file)) ? true : Failed(false);
}

FILE* NativeStreamOver(intptr_t file) {
  // The descriptor takes over the handle and the stream takes over the descriptor, so fclose
  // closes all three. After success the handle must not go to NativeClose as well.
  const int descriptor = _open_osfhandle(file, _O_BINARY);
  return descriptor < 0 ? nullptr : _fdopen(descriptor, "wb");
}

bool NativeRename(const char* from, const char* to, bool replace, bool writeThrough) {
  std::wstring source;
  std::wstring target;
  if (!Wide(from, &source) || !Wide(to, &target)) return false;
  // Without MOVEFILE_REPLACE_EXISTING a taken name makes the move fail, which reaches the caller
  // as EEXIST.
  const DWORD flags = (replace ? MOVEFILE_REPLACE_EXISTING : 0) | (writeThrough ? MOVEFILE_WRITE_THROUGH : 0);
  // A virus scanner or an indexer holds a new file for a moment: a few
  // tries before the old file is written in place.
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (MoveFileExW(source.c_str(), target.c_str(), flags)) return true;
    const DWORD why = GetLastError();
    // Waiting can help only where someone holds the file, and these two errors are how that shows.
    // With replace unset the first failure is final, so ReplaceInPlace is never reached.
    if (!replace || (why != ERROR_ACCESS_DENIED && why != ERROR_SHARING_VIOLATION)) {
      errno = ErrnoOf(why);
      return false;
    }
    // A folder in the target's place also answers with access denied, but no waiting changes that,
    // so it is told apart before the pause.
    if (GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_DIRECTORY) {
      errno = EISDIR;
      return false;
    }
    // The pause follows each failed try, the last one too, so about 100 ms (5 times 20) pass
    // before the file is written in place.
    Sleep(20);
  }
  return ReplaceInPlace(source, target);
}

bool NativeDelete(const char* path) {
  std::wstring name;
  if (!Wide(path, &name)) return false;
  return DeleteFileW(name.c_str()) ? true : Failed(false);
}

bool NativeMakeFolder(const char* path) {
  std::wstring name;
  if (!Wide(path, &name)) return false;
  if (CreateDirectoryW(name.c_str(), nullptr)) return true;
  // Kept before GetFileAttributesW can replace it. When a file rather than a folder has the name,
  // this error becomes EEXIST.
  const DWORD why = GetLastError();
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (why == ERROR_ALREADY_EXISTS && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return true;
  }
  errno = ErrnoOf(why);
  return false;
}

uint64_t NativeUniqueSeed() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  // The process number in the upper half keeps apart two processes that read the same counter; the
  // counter tells one call from the next.
  return static_cast<uint64_t>(now.QuadPart) ^ (static_cast<uint64_t>(GetCurrentProcessId()) << 32) ^
         GetTickCount64();
}

bool NativeRandomBytes(uint8_t* bytes, size_t count) {
  while (count > 0) {
    // RtlGenRandom takes a 32-bit length while count may be 64 bits wide, so the buffer is filled
    // in pieces of at most 65536 bytes: 150000 bytes go as 65536, 65536 and 18928.
    const ULONG piece = count > 0x10000 ? 0x10000 : static_cast<ULONG>(count);
    if (!RtlGenRandom(bytes, piece)) return false;
    bytes += piece;
    count -= piece;
  }
  return true;
}

bool NativeFolderNames(const char* path, std::vector<std::string>* names) {
  std::wstring pattern;
  if (!Wide(path, &pattern)) return false;
  // The search wants a pattern, not a folder: "C:\logs" becomes "C:\logs\*".
  pattern += L"\\*";
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return Failed(false);
  do {
    std::string name;
    // continue in a do loop jumps to its condition, so FindNextFileW still moves on to the next
    // entry.
    if (std::wcscmp(found.cFileName, L".") == 0 || std::wcscmp(found.cFileName, L"..") == 0) continue;
    // A name that cannot be turned into UTF-8 is left out, and the listing goes on.
    if (WideToUtf8(found.cFileName, &name)) names->push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return true;
}

bool NativeDataHome(char* out, size_t cap) {
  return KnownFolder(FOLDERID_RoamingAppData, out, cap);
}

bool NativeConfigHome(char* out, size_t cap) {
  return KnownFolder(FOLDERID_RoamingAppData, out, cap);
}
