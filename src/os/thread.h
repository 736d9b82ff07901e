#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>

namespace plovik {

/// Base of the program's worker threads. `Start` creates the thread running with the
/// given stack size and calls `Execute` on it. The thread is detached: nothing asks it to
/// stop or waits for it, and it ends with the process, so the object must outlive it
/// (the program never frees its thread objects).
class TThread {
 public:
  TThread() = default;
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;
  virtual ~TThread() = default;

  /// Creates the thread, running. Returns false when the system refused to create it (a
  /// stack size it does not accept, no memory, too many threads); `error`, when given, then
  /// holds the error number.
  bool Start(std::size_t stackSize, int* error = nullptr);

 protected:
  /// The thread body.
  virtual void Execute() = 0;

 private:
  static void* Trampoline(void* self);
};

/// Stack size of every worker thread.
inline constexpr std::size_t kWorkerStackSize = 4u * 1024u * 1024u;

/// Starts `thread` with `stackSize`. When the system refuses, writes one line to `err`,
/// "plovik: cannot start the <role>: <reason>", and returns false: the program goes on
/// without that worker.
bool StartWorker(TThread& thread, std::string_view role, std::size_t stackSize = kWorkerStackSize,
                 std::FILE* err = stderr);

}  // namespace plovik
