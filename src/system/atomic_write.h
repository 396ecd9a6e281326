// Writing a file so that it is either wholly the new text or still the old
// one: the bytes go to a new file of a name no one has used beside it (never
// an existing name, a planted link included), are flushed to the disk, and
// the new file is then renamed over the old. A file that is replaced keeps
// its permissions; a new one gets the mode asked for, less the umask. Every
// writer of the program goes through here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "system/system.h"

// Missing folders above the file are made (private to the user).
constexpr uint32_t AtomicMakeFolders = 0x1;

struct AtomicFile {
  uint8_t open;
  uint8_t streamed;     // a stream owns the handle: closing it closes the file
  HANDLE handle;
  uint8_t keepMode;     // the file replaced had keptMode
  uint32_t keptMode;
  int32_t failure;      // the reason (errno) of the first write that failed
  char path[4096];
  char temporaryPath[4200];
};

// Starts the new file for path. False, with the reason in why, when it
// cannot be made, or when path is there as something else than a regular
// file (a folder, a pipe, a device): that is never replaced.
bool BeginAtomicFile(AtomicFile* file, const char* path, uint32_t newFileMode, uint32_t flags, char* why,
                     size_t whyCap);
// Appends bytes; a failure is kept for CommitAtomicFile to report.
bool WriteAtomicFile(AtomicFile* file, const void* bytes, size_t count);
// A stdio stream writing into the new file, for writers that print, in
// place of WriteAtomicFile; nullptr when none can be had. It owns the file
// from then on: CloseStreamAndCommit ends both, and a file given up is
// closed with fclose before AbandonAtomicFile.
FILE* OpenAtomicFileStream(AtomicFile* file);
// Flushes the stream and the file, closes the stream, then puts the file
// in place as CommitAtomicFile does; a stream that failed fails it.
bool CloseStreamAndCommit(AtomicFile* file, FILE* stream, char* why, size_t whyCap);
// Flushes the new file and renames it over path. False, with the reason in
// why, when anything failed on the way (the old file then stays as it was
// and the new one is removed).
bool CommitAtomicFile(AtomicFile* file, char* why, size_t whyCap);
// Gives the new file up; path stays as it was.
void AbandonAtomicFile(AtomicFile* file);

// The whole sequence for bytes held in memory.
bool WriteFileAtomically(const char* path, const void* bytes, size_t count, uint32_t newFileMode, uint32_t flags,
                         char* why, size_t whyCap);
