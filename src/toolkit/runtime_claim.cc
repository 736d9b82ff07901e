#include "toolkit/runtime_claim.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <glib.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <list>
#include <utility>

namespace plovik {
namespace {

constexpr const char* kAnswer = "ok\n";
// How long a requester that connected may take to send its line.
constexpr guint kRequestMilliseconds = 1000;
// Requesters waiting to be accepted.
constexpr int kBacklog = 8;
// The readable part of a stem before it gives way to a hash; with the program's name,
// the suffix and a runtime folder such as /run/user/1000 it stays well inside a socket
// address.
constexpr std::size_t kMostStem = 48;

// The address of `path`, or false when it does not fit.
bool AddressOf(const std::string& path, sockaddr_un* address) {
  *address = {};
  address->sun_family = AF_UNIX;
  if (path.size() >= sizeof(address->sun_path)) return false;
  std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

bool Unchanged(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

// Sets a send and receive time-out on `fd`; a blocking connect on a unix socket keeps to
// the send time-out.
void SetTimeouts(int fd, std::chrono::milliseconds wait) {
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(wait).count();
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(us / 1000000);
  tv.tv_usec = static_cast<suseconds_t>(us % 1000000);
  if (tv.tv_sec == 0 && tv.tv_usec == 0) tv.tv_usec = 1;  // zero would mean no time-out
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

// The holder's end of the socket: the listening socket and each requester connected to it,
// all watched from the default main context.
class TRuntimeClaim::TListener {
 public:
  TListener(UniqueFd socket, std::string path, std::function<void(const std::string&)> onRequest)
      : socket_(std::move(socket)), path_(std::move(path)), onRequest_(std::move(onRequest)) {
    watch_ = g_unix_fd_add(socket_.Get(), G_IO_IN, &TListener::OnAcceptable, this);
  }
  ~TListener() {
    for (TRequester& r : requesters_) Forget(r);
    g_source_remove(watch_);
    // Still the holder: nobody else binds this path meanwhile.
    unlink(path_.c_str());
  }
  TListener(const TListener&) = delete;
  TListener& operator=(const TListener&) = delete;

 private:
  struct TRequester {
    TListener* listener = nullptr;
    UniqueFd fd;
    std::string line;
    guint watch = 0;
    guint timeout = 0;
  };

  static gboolean OnAcceptable(gint, GIOCondition, gpointer self) {
    auto* listener = static_cast<TListener*>(self);
    for (;;) {
      UniqueFd fd(accept4(listener->socket_.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
      if (!fd.Valid()) break;  // none left (EAGAIN), or one that went away meanwhile
      // The folder is the user's own, but only a process of the same user may ask.
      ucred peer{};
      socklen_t size = sizeof peer;
      if (getsockopt(fd.Get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != geteuid())
        continue;
      TRequester& r = listener->requesters_.emplace_back();
      r.listener = listener;
      r.fd = std::move(fd);
      r.watch = g_unix_fd_add(r.fd.Get(), G_IO_IN, &TListener::OnReadable, &r);
      r.timeout = g_timeout_add(kRequestMilliseconds, &TListener::OnSilent, &r);
    }
    return G_SOURCE_CONTINUE;
  }

  static gboolean OnReadable(gint fd, GIOCondition, gpointer data) {
    auto& r = *static_cast<TRequester*>(data);
    char buffer[128];
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return G_SOURCE_CONTINUE;
    if (n <= 0) {  // gone before its line was complete
      r.listener->Drop(r);
      return G_SOURCE_REMOVE;
    }
    r.line.append(buffer, static_cast<std::size_t>(n));
    const std::size_t end = r.line.find('\n');
    if (end == std::string::npos) {
      if (r.line.size() <= kMostRequest) return G_SOURCE_CONTINUE;
      r.listener->Drop(r);
      return G_SOURCE_REMOVE;
    }
    r.line.resize(end);
    if (r.line.size() > kMostRequest) {
      r.listener->Drop(r);
      return G_SOURCE_REMOVE;
    }
    // The answer says the request has been carried out, so it follows the handler.
    if (r.listener->onRequest_) r.listener->onRequest_(r.line);
    WriteAll(fd, kAnswer);
    r.listener->Drop(r);
    return G_SOURCE_REMOVE;
  }

  static gboolean OnSilent(gpointer data) {
    auto& r = *static_cast<TRequester*>(data);
    r.timeout = 0;  // this source ends now
    r.listener->Drop(r);
    return G_SOURCE_REMOVE;
  }

  // Stops watching `r` from its own callback or from the time-out's (each clears its own
  // source id first or returns G_SOURCE_REMOVE after this), and frees it.
  void Drop(TRequester& r) {
    if (r.timeout != 0) g_source_remove(r.timeout);
    r.timeout = 0;
    // The caller's own watch ends with its G_SOURCE_REMOVE; one that is not the caller
    // (the time-out fired) is removed here.
    GSource* current = g_main_current_source();
    if (r.watch != 0 && (current == nullptr || g_source_get_id(current) != r.watch))
      g_source_remove(r.watch);
    r.watch = 0;
    requesters_.remove_if([&r](const TRequester& other) { return &other == &r; });
  }

  void Forget(TRequester& r) {
    if (r.timeout != 0) g_source_remove(r.timeout);
    if (r.watch != 0) g_source_remove(r.watch);
    r.timeout = r.watch = 0;
  }

  UniqueFd socket_;
  std::string path_;
  std::function<void(const std::string&)> onRequest_;
  guint watch_ = 0;
  /// A list, so each requester keeps its address while others come and go.
  std::list<TRequester> requesters_;
};

TRuntimeClaim::TRuntimeClaim(std::string folder, std::string_view program,
                             std::string_view display) {
  const std::string stem = std::string(program) + "-" + FileStem(folder, display);
  lockPath_ = folder + "/" + stem + ".lock";
  socketPath_ = folder + "/" + stem + ".sock";
}

TRuntimeClaim::~TRuntimeClaim() { listener_.reset(); }

std::string TRuntimeClaim::FileStem(std::string_view folder, std::string_view display) {
  std::string_view name = display;
  if (!folder.empty() && name.size() > folder.size() + 1 &&
      name.substr(0, folder.size()) == folder && name[folder.size()] == '/') {
    name.remove_prefix(folder.size() + 1);
  }
  std::string stem;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (Unchanged(c) || (c == '.' && i > 0)) {
      stem += c;
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      const auto byte = static_cast<unsigned char>(c);
      stem += '%';
      stem += kHex[byte >> 4];
      stem += kHex[byte & 0xF];
    }
  }
  if (stem.empty()) return "%00";
  if (stem.size() <= kMostStem) return stem;
  gchar* hash = g_compute_checksum_for_data(
      G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(name.data()), name.size());
  std::string hashed = std::string("%23") + std::string(hash, 32);
  g_free(hash);
  return hashed;
}

TRuntimeClaim::TTry TRuntimeClaim::TryClaimOrAsk(const std::string& request,
                                                 std::chrono::milliseconds answerWait) {
  if (held_) return TTry::kHeld;
  if (!lock_.Valid()) {
    // O_NOFOLLOW: a link planted in the folder does not lead the lock elsewhere.
    lock_.Reset(open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!lock_.Valid()) return TTry::kUnusable;
  }
  int locked;
  do {
    locked = flock(lock_.Get(), LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked == 0) {
    held_ = true;
    // A socket file an earlier holder left when it ended; nobody answers on it.
    unlink(socketPath_.c_str());
    return TTry::kHeld;
  }
  if (errno != EWOULDBLOCK) return TTry::kUnusable;

  sockaddr_un address;
  if (!AddressOf(socketPath_, &address)) return TTry::kNoAnswer;
  UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.Valid()) return TTry::kNoAnswer;
  SetTimeouts(fd.Get(), answerWait);
  // Refused or missing while the holder has not started listening yet.
  if (connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    return TTry::kNoAnswer;
  if (!WriteAll(fd.Get(), request + "\n")) return TTry::kNoAnswer;
  std::string answer;
  char buffer[16];
  while (answer.find('\n') == std::string::npos && answer.size() < sizeof buffer) {
    const ssize_t n = recv(fd.Get(), buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    answer.append(buffer, static_cast<std::size_t>(n));
  }
  return answer == kAnswer ? TTry::kAnswered : TTry::kNoAnswer;
}

bool TRuntimeClaim::Listen(std::function<void(const std::string& request)> onRequest) {
  if (!held_ || listener_) return false;
  sockaddr_un address;
  if (!AddressOf(socketPath_, &address)) return false;
  UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd.Valid()) return false;
  if (bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    return false;
  if (listen(fd.Get(), kBacklog) != 0) {
    unlink(socketPath_.c_str());
    return false;
  }
  listener_ = std::make_unique<TListener>(std::move(fd), socketPath_, std::move(onRequest));
  return true;
}

}  // namespace plovik
