/*
 * Sits between the host's input and the game: each key query passes through JournalKeyQuery, which
 * opens a frame if none is open, and EndJournalFrame closes it at the drain. Recording stores the
 * host's answers in the current frame and writes it out at the drain; playing reads a frame from
 * the replay first and answers from that. All state is in the one Journal object, which starting a
 * session resets except for the observer. A failure is kept as text and asks the session to end
 * through the platform's quit flag.
 */
#include "app/input_journal.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/shell.h"
#include "system/atomic_write.h"

namespace {

struct JournalState {
  JournalMode mode = JournalOff;
  JournalStartHook startHook = nullptr;
  JournalFrameObserver observer = nullptr;
  void* observerContext = nullptr;
  uint32_t frames = 0;
  bool frameOpen = false;
  ReplayFrame frame = {};  // the frame under way
  int queries = 0;         // key queries made in it
  bool failed = false;
  char failure[256] = {};
  // Recording.
  FILE* out = nullptr;
  ReplayWriter writer{nullptr};
  std::string path;
  AtomicFile file = {};
  // Playing.
  const ReplayData* replay = nullptr;
  ReplayReader reader;
  bool done = false;
  // The reader as it stood before every SeekMarkFrames-th frame, as far as
  // the replay has been read: a seek starts from the mark before it.
  std::vector<ReplayReader> marks;
};

constexpr uint32_t SeekMarkFrames = 256;

JournalState Journal;

// Keeps the reader's place when it stands at a mark not kept yet.
void NoteMark(const ReplayReader& reader) {
  // marks[i] is the reader after i times 256 frames, so a mark is added only when it is the next
  // in line. Passing the same place again after a seek back adds nothing.
  const uint32_t read = reader.FramesRead();
  if (read % SeekMarkFrames == 0 && read / SeekMarkFrames == Journal.marks.size()) Journal.marks.push_back(reader);
}

// Stops the journal's work for this session and asks the session to end.
void Fail(const char* why) {
  // The first reason is the one kept; later failures are mostly its consequences.
  if (Journal.failed) return;
  Journal.failed = true;
  std::snprintf(Journal.failure, sizeof Journal.failure, "%s", why);
  PlatformState.quitRequested = 1;
}

void BeginFrame() {
  Journal.frameOpen = true;
  Journal.queries = 0;
  if (Journal.mode == JournalRecording) {
    // The header waits for the first frame, so that the start hook sees the session as it is just
    // before the game's first read.
    if (Journal.frames == 0) {
      ReplayStart start = {};
      char error[160] = "";
      if (Journal.startHook) Journal.startHook(&start, error, sizeof error);
      Journal.writer.WriteHeader(start);
    }
    Journal.frame.keyQueries = 0;
    Journal.frame.pen = PlatformState.pen;
    Journal.frame.quit = 0;
    return;
  }
  if (Journal.mode != JournalPlaying || Journal.failed) return;
  if (Journal.frames == 0 && Journal.startHook) {
    ReplayStart start = Journal.replay->start;
    char error[160] = "";
    if (!Journal.startHook(&start, error, sizeof error)) {
      char why[224];
      std::snprintf(why, sizeof why, "the replay does not fit this build of the game: %s", error);
      Fail(why);
      return;
    }
  }
  // Must come before Next, which moves the reader on: a mark stands before its frame, not after
  // it.
  NoteMark(Journal.reader);
  if (!Journal.reader.Next(&Journal.frame)) {
    Fail(Journal.reader.error()[0] ? Journal.reader.error() : "the game went on past the end of the replay");
    return;
  }
  // The pen as the recorded frame saw it, whatever the host delivered.
  PlatformState.pen = Journal.frame.pen;
}

void MismatchedQueries() {
  char why[224];
  std::snprintf(why, sizeof why,
                "the replay does not fit this build of the game: frame %u made %d key queries, the recording has %u",
                Journal.frames + 1, Journal.queries, Journal.frame.keyQueries);
  // The message counts from 1 while Journal.frames counts ended frames: with 2 ended, the frame at
  // fault is number 3.
  Fail(why);
}

}  // namespace

void InstallJournal() {
  SetKeyQueryHook(JournalKeyQuery);
  SetDrainEndHook(EndJournalFrame);
}

void ResetJournal() {
  // The stream is closed before its file is abandoned, and both before the state that holds them
  // is overwritten.
  if (Journal.out) std::fclose(Journal.out);
  AbandonAtomicFile(&Journal.file);
  Journal = JournalState();
}

namespace {

// A new session's journal; the observer stays.
void StartOver() {
  const JournalFrameObserver observer = Journal.observer;
  void* const context = Journal.observerContext;
  ResetJournal();
  SetJournalObserver(observer, context);
}

}  // namespace

bool StartRecording(const char* path, JournalStartHook start, char* error, size_t errorSize) {
  StartOver();
  Journal.path = path;
  // A new file of a name of its own beside the recording, never one that
  // is there already (a link planted at a name we would use).
  char why[512];
  if (!BeginAtomicFile(&Journal.file, path, 0600, 0, why, sizeof why)) {
    std::snprintf(error, errorSize, "cannot write a recording to %s: %s", path, why);
    return false;
  }
  Journal.out = OpenAtomicFileStream(&Journal.file);
  if (!Journal.out) {
    std::snprintf(error, errorSize, "cannot write %s: %s", path, std::strerror(errno));
    // No stream took the file over, so it is given up here rather than left behind.
    AbandonAtomicFile(&Journal.file);
    return false;
  }
  Journal.writer = ReplayWriter(Journal.out);
  Journal.startHook = start;
  Journal.mode = JournalRecording;
  return true;
}

bool FinishRecording(char* error, size_t errorSize) {
  if (Journal.mode != JournalRecording || !Journal.out) {
    std::snprintf(error, errorSize, "nothing was being recorded");
    return false;
  }
  bool written = false;
  if (Journal.failed) {
    std::snprintf(error, errorSize, "the recording stopped: %s", Journal.failure);
  } else if (Journal.frames == 0) {
    std::snprintf(error, errorSize, "nothing to record: the session ended before its first frame");
  } else if (!Journal.writer.Finish()) {
    std::snprintf(error, errorSize, "cannot write %s: %s", Journal.path.c_str(), std::strerror(errno));
  } else {
    written = true;
  }
  if (written) {
    char why[512];
    // The commit takes the stream as well, so out is closed on this path too and must not be
    // closed again; the other branch closes it itself.
    written = CloseStreamAndCommit(&Journal.file, Journal.out, why, sizeof why);
    if (!written) std::snprintf(error, errorSize, "cannot write %s: %s", Journal.path.c_str(), why);
  } else {
    std::fclose(Journal.out);
    AbandonAtomicFile(&Journal.file);
  }
  Journal.out = nullptr;
  Journal.mode = JournalOff;
  return written;
}

void StartPlayback(const ReplayData& replay, JournalStartHook start) {
  StartOver();
  Journal.replay = &replay;
  Journal.reader = ReplayReader(replay);
  Journal.startHook = start;
  Journal.mode = JournalPlaying;
  // Made room for at the start: no frame allocates.
  Journal.marks.reserve(replay.frames / SeekMarkFrames + 1);
}

bool SeekPlayback(uint32_t frames) {
  if (Journal.mode != JournalPlaying || !Journal.replay || frames > Journal.replay->frames) return false;
  ReplayReader reader(*Journal.replay);
  if (!Journal.marks.empty()) {
    // Starts from the nearest mark at or before the target. For frame 600 that is mark 2, at 512,
    // with 88 frames left to read; if only marks 0 and 1 exist it starts at 256 and adds mark 2 on
    // the way.
    const size_t mark = frames / SeekMarkFrames < Journal.marks.size() ? frames / SeekMarkFrames : Journal.marks.size() - 1;
    reader = Journal.marks[mark];
  }
  ReplayFrame frame;
  while (reader.FramesRead() < frames) {
    NoteMark(reader);
    if (!reader.Next(&frame)) return false;
  }
  // Journal.reader is replaced only once the target is reached, so a seek that fails leaves the
  // playback's place as it was.
  Journal.reader = reader;
  Journal.frames = frames;
  Journal.frameOpen = false;
  Journal.queries = 0;
  Journal.done = frames == Journal.replay->frames;
  return true;
}

JournalMode CurrentJournalMode() { return Journal.mode; }

void SetJournalObserver(JournalFrameObserver observer, void* context) {
  Journal.observer = observer;
  Journal.observerContext = context;
}

uint32_t JournalFrames() { return Journal.frames; }
bool JournalFrameOpen() { return Journal.frameOpen; }
bool JournalPlaybackDone() { return Journal.done; }
const char* JournalFailure() { return Journal.failure; }

SHORT JournalKeyQuery(SHORT hostResult) {
  if (!Journal.frameOpen) BeginFrame();
  // The index is taken before the count goes up, so the first query of a frame reads or fills
  // keys[0].
  const int query = Journal.queries++;
  switch (Journal.mode) {
    case JournalRecording:
      if (query >= ReplayMostKeyQueries) {
        Fail("a frame made more key queries than a replay can hold");
      } else {
        Journal.frame.keys[query] = KeyBitsOf(hostResult);
        Journal.frame.keyQueries = static_cast<uint8_t>(query + 1);
      }
      return hostResult;
    case JournalPlaying:
      if (Journal.failed) return 0;
      // The game asks more often than the recorded frame did, so no recorded answer exists and the
      // key reads as not pressed. Asking too seldom shows only at the drain.
      if (query >= Journal.frame.keyQueries) {
        MismatchedQueries();
        return 0;
      }
      return KeyResultOf(Journal.frame.keys[query]);
    case JournalOff:
      break;
  }
  return hostResult;
}

void EndJournalFrame() {
  if (!Journal.frameOpen) return;
  Journal.frameOpen = false;
  if (Journal.mode == JournalRecording && !Journal.failed) {
    // Taken at the end of the drain, so that a close delivered in this drain belongs to this
    // frame.
    Journal.frame.quit = PlatformState.quitRequested ? 1 : 0;
    Journal.writer.WriteFrame(Journal.frame);
  } else if (Journal.mode == JournalPlaying && !Journal.failed) {
    // Too many queries have failed already, so this catches too few: 8 asked where 9 were recorded
    // means that the game has taken another path.
    if (Journal.queries != Journal.frame.keyQueries) {
      MismatchedQueries();
    } else {
      // The recorded quit, or a real close of the window: either ends it.
      if (Journal.frame.quit) PlatformState.quitRequested = 1;
      if (Journal.reader.FramesRead() == Journal.replay->frames) {
        Journal.done = true;
        PlatformState.quitRequested = 1;
      }
    }
  }
  // Counted in every mode, even with the journal off or failed, and before the observer is called,
  // which therefore sees 1 for the first frame.
  ++Journal.frames;
  if (Journal.observer) Journal.observer(Journal.frames, Journal.observerContext);
}
