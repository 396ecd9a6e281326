/*
 * Takes a new file from creation to rename in separate calls that share one AtomicFile. Its open
 * and streamed flags decide which calls are accepted, so bytes arrive either through
 * WriteAtomicFile or through one stdio stream. A failed write is remembered in failure and
 * surfaces at commit. Both commits keep the first error, close the file and hand over to
 * PutInPlace, which renames or deletes.
 */
#include "system/atomic_write.h"

#include <cerrno>
#include <cstring>

#include "system/atomic_write_platform.h"

namespace {

// Returns false every time, so a caller can report and leave in one statement; why may be null or
// whyCap 0 when no text is wanted.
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
  // The terminator needs a byte too: 4095 characters fit, 4096 are refused. A cut-off path would
  // make the rename land on another name.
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
      // A separate flag, because a kept mode of 0 would otherwise look like no mode at all.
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
    // Saved first, since closing and deleting in AbandonAtomicFile may change errno.
    const int reason = errno;
    AbandonAtomicFile(file);
    return Fail(why, whyCap, std::strerror(reason));
  }
  return true;
}

bool WriteAtomicFile(AtomicFile* file, const void* bytes, size_t count) {
  if (!file->open || file->streamed || file->failure) return false;
  const char* at = static_cast<const char*>(bytes);
  while (count > 0) {
    // Pieces of at most 1 GiB keep the count within a DWORD: 2.5 GiB goes out as 1, 1 and 0.5.
    const DWORD piece = count > (1u << 30) ? (1u << 30) : static_cast<DWORD>(count);
    DWORD written = 0;
    const BOOL ok = WriteFile(file->handle, at, piece, &written);
    if (!ok || written != piece) {
      // A short write may leave errno at 0; EIO keeps failure non-zero, which is what the commit
      // tests.
      file->failure = errno ? errno : EIO;
      return false;
    }
    at += piece;
    count -= piece;
  }
  return true;
}

FILE* OpenAtomicFileStream(AtomicFile* file) {
  if (!file->open || file->streamed) return nullptr;
  FILE* stream = StreamOverHandle(file->handle);
  if (stream) file->streamed = 1;
  return stream;
}

namespace {

// The end of every commit, once the file is closed: only a whole, flushed
// file replaces the old one; anything else is removed.
bool PutInPlace(AtomicFile* file, int reason, char* why, size_t whyCap) {
  file->open = 0;
  file->streamed = 0;
  file->handle = INVALID_HANDLE_VALUE;
  if (reason == 0 && MoveFileEx(file->temporaryPath, file->path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    // With the name emptied, a later AbandonAtomicFile has nothing to delete.
    file->temporaryPath[0] = 0;
    return true;
  }
  if (reason == 0) reason = errno ? errno : EIO;
  DeleteFile(file->temporaryPath);
  file->temporaryPath[0] = 0;
  return Fail(why, whyCap, std::strerror(reason));
}

}  // namespace

bool CloseStreamAndCommit(AtomicFile* file, FILE* stream, char* why, size_t whyCap) {
  // The stream is closed even when the call is refused, so the caller must not close it again.
  if (!file->open || !file->streamed) {
    std::fclose(stream);
    return Fail(why, whyCap, "the file was not begun");
  }
  int reason = file->failure;
  // The order matters: fflush empties stdio's buffer into the file, FlushFileBuffers then sends it
  // to the disk, and fclose comes last because it ends the handle.
  if (reason == 0 && (std::fflush(stream) != 0 || std::ferror(stream))) reason = errno ? errno : EIO;
  if (reason == 0 && !FlushFileBuffers(file->handle)) reason = errno ? errno : EIO;
  if (std::fclose(stream) != 0 && reason == 0) reason = errno ? errno : EIO;
  return PutInPlace(file, reason, why, whyCap);
}

bool CommitAtomicFile(AtomicFile* file, char* why, size_t whyCap) {
  if (!file->open || file->streamed) return Fail(why, whyCap, "the file was not begun");
  int reason = file->failure;
  if (reason == 0 && !FlushFileBuffers(file->handle)) reason = errno ? errno : EIO;
  // CloseHandle stands first in the condition so that it runs after an earlier error as well.
  if (!CloseHandle(file->handle) && reason == 0) reason = errno ? errno : EIO;
  return PutInPlace(file, reason, why, whyCap);
}

void AbandonAtomicFile(AtomicFile* file) {
  // A stream's file was closed with the stream.
  if (file->open && !file->streamed) CloseHandle(file->handle);
  if (file->temporaryPath[0]) DeleteFile(file->temporaryPath);
  file->open = 0;
  file->streamed = 0;
  file->handle = INVALID_HANDLE_VALUE;
  file->temporaryPath[0] = 0;
}

bool WriteFileAtomically(const char* path, const void* bytes, size_t count, uint32_t newFileMode, uint32_t flags,
                         char* why, size_t whyCap) {
  AtomicFile file;
  if (!BeginAtomicFile(&file, path, newFileMode, flags, why, whyCap)) return false;
  // The result can be ignored: the commit finds the failure, and must run anyway to close and
  // remove the temporary file.
  WriteAtomicFile(&file, bytes, count);
  return CommitAtomicFile(&file, why, whyCap);
}
