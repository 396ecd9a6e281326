#include "system/atomic_write.h"

#include <cerrno>
#include <cstring>

#include "system/atomic_write_platform.h"

namespace {

bool Fail(char* why, size_t whyCap, const char* reason) {
  if (why && whyCap) std::snprintf(why, whyCap, "%s", reason);
  return false;
}

}  // namespace

bool BeginAtomicFile(AtomicFile* file, const char* path, uint32_t newFileMode, uint32_t flags, char* why,
                     size_t whyCap) {
  std::memset(file, 0, sizeof *file);
  file->handle = INVALID_HANDLE_VALUE;
  if (!path || !path[0]) return Fail(why, whyCap, "no file name");
  if (std::strlen(path) >= sizeof file->path) return Fail(why, whyCap, std::strerror(ENAMETOOLONG));
  std::snprintf(file->path, sizeof file->path, "%s", path);
  if ((flags & AtomicMakeFolders) && !MakeFoldersAbove(path, why, whyCap)) return false;
  uint32_t mode = 0;
  switch (LookAtExistingFile(path, &mode)) {
    case ExistingFolder:
      return Fail(why, whyCap, "it is a folder");
    case ExistingOther:
      return Fail(why, whyCap, "it is not a regular file");
    case ExistingRegular:
      file->keepMode = 1;
      file->keptMode = mode;
      break;
    default:
      // Nothing there, or a name that cannot be told: the new file's own
      // creation says what is wrong with it.
      break;
  }
  file->handle = CreateTemporaryFile(path, newFileMode, file->temporaryPath, sizeof file->temporaryPath);
  if (file->handle == INVALID_HANDLE_VALUE) return Fail(why, whyCap, std::strerror(errno));
  file->open = 1;
  if (file->keepMode && !SetOpenFileMode(file->handle, file->keptMode)) {
    const int reason = errno;
    AbandonAtomicFile(file);
    return Fail(why, whyCap, std::strerror(reason));
  }
  return true;
}

bool WriteAtomicFile(AtomicFile* file, const void* bytes, size_t count) {
  if (!file->open || file->failure) return false;
  const char* at = static_cast<const char*>(bytes);
  while (count > 0) {
    const DWORD piece = count > (1u << 30) ? (1u << 30) : static_cast<DWORD>(count);
    DWORD written = 0;
    const BOOL ok = WriteFile(file->handle, at, piece, &written);
    if (!ok || written != piece) {
      file->failure = errno ? errno : EIO;
      return false;
    }
    at += piece;
    count -= piece;
  }
  return true;
}

FILE* OpenAtomicFileStream(AtomicFile* file) {
  return file->open ? StreamOverHandle(file->handle) : nullptr;
}

bool CloseStreamAndCommit(AtomicFile* file, FILE* stream, char* why, size_t whyCap) {
  const bool streamed = std::ferror(stream) == 0;
  const int reason = errno;
  const bool closed = std::fclose(stream) == 0;
  if ((!streamed || !closed) && file->failure == 0) file->failure = closed && reason ? reason : errno ? errno : EIO;
  return CommitAtomicFile(file, why, whyCap);
}

bool CommitAtomicFile(AtomicFile* file, char* why, size_t whyCap) {
  if (!file->open) return Fail(why, whyCap, "the file was not begun");
  int reason = file->failure;
  bool complete = reason == 0;
  if (complete && !FlushFileBuffers(file->handle)) {
    reason = errno;
    complete = false;
  }
  const bool closed = CloseHandle(file->handle);
  if (complete && !closed) {
    reason = errno;
    complete = false;
  }
  file->open = 0;
  file->handle = INVALID_HANDLE_VALUE;
  // Only a whole, flushed file replaces the old one.
  if (complete && MoveFileEx(file->temporaryPath, file->path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    file->temporaryPath[0] = 0;
    return true;
  }
  if (complete) reason = errno;
  DeleteFile(file->temporaryPath);
  file->temporaryPath[0] = 0;
  return Fail(why, whyCap, std::strerror(reason ? reason : EIO));
}

void AbandonAtomicFile(AtomicFile* file) {
  if (file->open) CloseHandle(file->handle);
  if (file->temporaryPath[0]) DeleteFile(file->temporaryPath);
  file->open = 0;
  file->handle = INVALID_HANDLE_VALUE;
  file->temporaryPath[0] = 0;
}

bool WriteFileAtomically(const char* path, const void* bytes, size_t count, uint32_t newFileMode, uint32_t flags,
                         char* why, size_t whyCap) {
  AtomicFile file;
  if (!BeginAtomicFile(&file, path, newFileMode, flags, why, whyCap)) return false;
  WriteAtomicFile(&file, bytes, count);
  return CommitAtomicFile(&file, why, whyCap);
}
