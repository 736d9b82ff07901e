#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace plovik::testing {

/// Polls `done` every millisecond for up to `limit`: the guard against an event that never
/// comes. Says nothing about how fast anything is. Returns whether `done` came to hold.
inline bool WaitFor(const std::function<bool()>& done,
                    std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace plovik::testing
