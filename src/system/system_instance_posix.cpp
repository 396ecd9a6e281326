// The running copy of the program, found across processes. The copy that
// runs holds an exclusive lock on a file and listens on a local datagram
// socket beside it; a later start that cannot take the lock sends "show" to
// that socket. Both live in a folder that belongs to the user and that no one
// else may enter, checked before it is used, so another user can neither
// take the name nor redirect the socket.
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "system/system.h"
#include "system/instance.h"

namespace {

constexpr char LockName[] = "instance.lock";
constexpr char SocketName[] = "instance.sock";
constexpr char ShowRequest[] = "show";
constexpr char ShowAnswer[] = "shown";
// How long a later start waits for the running copy to answer: it answers
// at its next drain of events, many times a second while it runs.
constexpr long AnswerWaitMs = 5000;

struct InstanceRegistry {
  uint8_t enabled;
  uint8_t owned;          // this process holds the lock
  char className[64];
  char folder[sizeof(sockaddr_un::sun_path) - sizeof SocketName - 1];
  int lockFd;
  int socketFd;
};

InstanceRegistry Registry = {0, 0, "", "", -1, -1};

bool Fail(char* error, size_t errorSize, const char* what, const char* path) {
  if (error && errorSize) std::snprintf(error, errorSize, "%s %s", what, path);
  return false;
}

// A folder is safe when it is a real folder (not a link), belongs to this
// user and grants nothing to anyone else.
bool IsPrivateFolder(const char* path) {
  struct stat info;
  if (::lstat(path, &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

bool MakePrivateFolder(const char* path) {
  if (::mkdir(path, 0700) != 0 && errno != EEXIST) return false;
  return IsPrivateFolder(path);
}

// Makes path's missing parent folders, private to the user as the base
// directory rules want them.
void MakeParentFolders(const char* path) {
  char folder[PATH_MAX];
  std::snprintf(folder, sizeof folder, "%s", path);
  for (char* p = folder + 1; *p; ++p) {
    if (*p != '/') continue;
    *p = 0;
    ::mkdir(folder, 0700);
    *p = '/';
  }
}

// The cache folder of the XDG base directory rules: $XDG_CACHE_HOME when it
// is an absolute path, else $HOME/.cache. "" when neither can be told.
std::string CacheFolder() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache && cache[0] == '/') return cache;
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') {
    const struct passwd* user = ::getpwuid(::geteuid());
    home = user ? user->pw_dir : nullptr;
  }
  if (!home || home[0] != '/') return std::string();
  return std::string(home) + "/.cache";
}

bool UseFolder(const std::string& folder, char* out, size_t cap, char* error, size_t errorSize) {
  const int n = std::snprintf(out, cap, "%s", folder.c_str());
  if (n <= 0 || static_cast<size_t>(n) >= cap) return Fail(error, errorSize, "the path is too long:", folder.c_str());
  MakeParentFolders(out);
  if (!MakePrivateFolder(out)) return Fail(error, errorSize, "not a private folder of this user:", out);
  return true;
}

// The runtime folder when the session has one; else the user's cache folder,
// which no one else can make (unlike a name in /tmp, which anyone can take
// first).
bool ChooseFolder(const char* folder, char* out, size_t cap, char* error, size_t errorSize) {
  if (folder) return UseFolder(folder, out, cap, error, errorSize);
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/' && IsPrivateFolder(runtime)) {
    return UseFolder(std::string(runtime) + "/tavoni", out, cap, error, errorSize);
  }
  const std::string cache = CacheFolder();
  if (cache.empty()) return Fail(error, errorSize, "no folder for the lock:", "neither XDG_RUNTIME_DIR nor HOME is set");
  return UseFolder(cache + "/tavoni", out, cap, error, errorSize);
}

void PathOf(const char* name, char* out, size_t cap) {
  std::snprintf(out, cap, "%s/%s", Registry.folder, name);
}

sockaddr_un SocketAddress() {
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  PathOf(SocketName, address.sun_path, sizeof address.sun_path);
  return address;
}

// Opens the socket on which the running copy hears later starts. A socket
// file left by a copy that died is replaced: whoever holds the lock owns
// the name.
void Listen() {
  const sockaddr_un address = SocketAddress();
  ::unlink(address.sun_path);
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return;
  }
  Registry.socketFd = fd;
}

enum LockResult { LockTaken, LockHeldElsewhere, LockUnusable };

LockResult TryLock() {
  char path[sizeof Registry.folder + sizeof LockName + 1];
  PathOf(LockName, path, sizeof path);
  const int fd = ::open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return LockUnusable;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int why = errno;
    ::close(fd);
    return why == EWOULDBLOCK ? LockHeldElsewhere : LockUnusable;
  }
  Registry.lockFd = fd;
  Registry.owned = 1;
  Listen();
  return LockTaken;
}

void Pause(long milliseconds) {
  timespec pause = {0, milliseconds * 1000000L};
  ::nanosleep(&pause, nullptr);
}

}  // namespace

bool EnableInstanceLookup(const char* className, const char* folder, char* error, size_t errorSize) {
  DisableInstanceLookup();
  if (!className || !className[0] || std::strlen(className) >= sizeof Registry.className) {
    return Fail(error, errorSize, "no class name", "");
  }
  if (!ChooseFolder(folder, Registry.folder, sizeof Registry.folder, error, errorSize)) return false;
  std::snprintf(Registry.className, sizeof Registry.className, "%s", className);
  Registry.enabled = 1;
  return true;
}

void DisableInstanceLookup() {
  if (Registry.socketFd >= 0) {
    ::close(Registry.socketFd);
    // Only the lock's holder may remove the name it listens on.
    if (Registry.owned) ::unlink(SocketAddress().sun_path);
  }
  if (Registry.lockFd >= 0) ::close(Registry.lockFd);
  Registry = InstanceRegistry{0, 0, "", "", -1, -1};
}

const char* InstanceClassName() {
  return Registry.enabled ? Registry.className : "";
}

InstanceLookupResult LookUpInstance(const char* className) {
  if (!Registry.enabled || !className || std::strcmp(className, Registry.className) != 0) return InstanceLookupOff;
  if (Registry.owned) return InstanceIsThisProcess;
  switch (TryLock()) {
    case LockTaken:
      return InstanceIsThisProcess;
    case LockHeldElsewhere:
      return InstanceRunsElsewhere;
    default:
      // A lock that cannot be had says nothing about another copy: the
      // program runs without the rule rather than not at all.
      Registry.enabled = 0;
      return InstanceLookupOff;
  }
}

long MillisecondsSince(const timespec& start) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}

// The request goes from a socket of an address of its own (the system
// gives it one), so that the running copy can answer it; nothing here ever
// waits without a limit (a stopped or hung copy answers nothing, and its
// full queue refuses more requests).
bool SendShowRequest() {
  if (!Registry.enabled || Registry.owned) return false;
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un own = {};
  own.sun_family = AF_UNIX;
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&own), sizeof(sa_family_t)) != 0) {
    ::close(fd);
    return false;
  }
  const sockaddr_un address = SocketAddress();
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  bool sent = false;
  // The running copy opens its socket right after taking the lock; a start
  // that comes in between waits a moment for it.
  while (!sent && MillisecondsSince(start) < AnswerWaitMs) {
    sent = ::sendto(fd, ShowRequest, sizeof ShowRequest - 1, 0, reinterpret_cast<const sockaddr*>(&address),
                    sizeof address) == static_cast<ssize_t>(sizeof ShowRequest - 1);
    if (!sent && errno != ECONNREFUSED && errno != ENOENT && errno != EAGAIN && errno != EINTR) break;
    if (!sent) Pause(20);
  }
  bool answered = false;
  while (sent && !answered) {
    const long left = AnswerWaitMs - MillisecondsSince(start);
    if (left <= 0) break;
    pollfd waiting = {fd, POLLIN, 0};
    if (::poll(&waiting, 1, static_cast<int>(left)) <= 0) continue;
    char message[16];
    sockaddr_un from = {};
    socklen_t fromLength = sizeof from;
    const ssize_t n = ::recvfrom(fd, message, sizeof message, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
    // Only the running copy's own socket, in the private folder, counts.
    answered = n == static_cast<ssize_t>(sizeof ShowAnswer - 1) && std::memcmp(message, ShowAnswer, n) == 0 &&
               std::strncmp(from.sun_path, address.sun_path, sizeof from.sun_path) == 0;
  }
  ::close(fd);
  return answered;
}

int TakeShowRequests() {
  if (Registry.socketFd < 0) return 0;
  int requests = 0;
  char message[16];
  for (;;) {
    sockaddr_un from = {};
    socklen_t fromLength = sizeof from;
    const ssize_t n =
        ::recvfrom(Registry.socketFd, message, sizeof message, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    if (n != static_cast<ssize_t>(sizeof ShowRequest - 1) || std::memcmp(message, ShowRequest, n) != 0) continue;
    ++requests;
    // The later start waits for this answer; it is never waited on here.
    if (fromLength > sizeof(sa_family_t)) {
      ::sendto(Registry.socketFd, ShowAnswer, sizeof ShowAnswer - 1, MSG_DONTWAIT,
               reinterpret_cast<const sockaddr*>(&from), fromLength);
    }
  }
  return requests;
}
