#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "os/unique_fd.h"

namespace plovik {

/// Which process of a program runs on a display, decided through the file system where the
/// display itself has no way to say it (Wayland). The claim is an exclusive flock on
/// "<folder>/<program>-<display>.lock": the kernel drops it with the last descriptor,
/// however the holder ends (kill -9 included), so a crash leaves nothing that keeps a
/// later start out. Beside it, "<folder>/<program>-<display>.sock" is a unix socket on
/// which the holder takes one-line requests from later starts and answers "ok" once it
/// has carried one out. Only the holder binds the socket, and it removes a socket file
/// left by an earlier holder before it binds its own.
class TRuntimeClaim {
 public:
  /// `folder` is the user's runtime folder; `display` the display's name as the toolkit
  /// gives it, which comes from outside and is made safe for a file name (FileStem).
  TRuntimeClaim(std::string folder, std::string_view program, std::string_view display);
  /// As the holder: stops listening and removes the socket, then lets the lock go.
  ~TRuntimeClaim();
  TRuntimeClaim(const TRuntimeClaim&) = delete;
  TRuntimeClaim& operator=(const TRuntimeClaim&) = delete;

  /// What TryClaimOrAsk found.
  enum class TTry {
    kHeld,      ///< this process holds the claim (now or already)
    kAnswered,  ///< another process holds it and answered the request
    kNoAnswer,  ///< another process holds it and does not listen (yet), or did not answer
    kUnusable,  ///< the lock file cannot be opened or locked: nothing can be told
  };

  /// Takes the claim when no process holds it; otherwise sends `request` (one line, no
  /// newline in it) to the holder and waits at most `answerWait` for its answer.
  TTry TryClaimOrAsk(const std::string& request, std::chrono::milliseconds answerWait);

  /// As the holder: listens on the socket from now on, in the default GLib main context.
  /// Each request of a process of the same user is handed to `onRequest` there, and the
  /// requester is answered after it returns; a request longer than kMostRequest, or not
  /// complete within a second, is dropped unanswered. False when the socket cannot be
  /// made (then later starts never get an answer).
  bool Listen(std::function<void(const std::string& request)> onRequest);

  /// The longest request line taken, in bytes.
  static constexpr std::size_t kMostRequest = 512;

  /// The part of the file names that stands for `display`: a name relative to `folder`
  /// (the display's socket there, as "wayland-1" or `folder` + "/wayland-1") as it is,
  /// every byte outside [A-Za-z0-9_-] and a '.' in front written "%XX"; a stem that would
  /// make a file name too long for a socket address is replaced by a hash of the name.
  /// Never empty, never holds a '/'.
  static std::string FileStem(std::string_view folder, std::string_view display);

  const std::string& LockPath() const { return lockPath_; }
  const std::string& SocketPath() const { return socketPath_; }

 private:
  class TListener;

  std::string lockPath_;
  std::string socketPath_;
  /// Declared first: the lock goes last, after the listener has removed the socket.
  UniqueFd lock_;
  bool held_ = false;
  std::unique_ptr<TListener> listener_;
};

}  // namespace plovik
