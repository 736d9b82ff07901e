/*
 * Tests TRuntimeClaim, which takes a per-display lock file in a runtime folder and, once Listen is
 * called, answers later starts that ask it through a Unix socket beside the lock. Each test makes
 * a throwaway folder under /tmp, claims it and checks which of kHeld, kNoAnswer, kAnswered or
 * kUnusable a claim gets. The holder's replies are handled on the main loop, so an ask that must
 * be answered runs on a second thread while the test thread iterates the main context. The cases
 * cover a holder that exits or is killed, one destroyed normally, malformed requests and a folder
 * that cannot exist.
 */
#include "toolkit/runtime_claim.h"

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/iterate_until.h"

namespace plovik {
namespace {

using TTry = TRuntimeClaim::TTry;
using namespace std::chrono_literals;

// A runtime folder of the test's own.
class RuntimeFolder {
 public:
  RuntimeFolder() {
    // mkdtemp replaces the Xs in place and returns the same buffer, which lives on the stack, so
    // its text is copied into path_ at once.
    char pattern[] = "/tmp/plovik-claim-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~RuntimeFolder() {
    // The claim leaves its lock and socket files here; rmdir fails on a folder that still has
    // entries, so they are unlinked first. Only one level is removed.
    if (DIR* dir = opendir(path_.c_str())) {
      while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") unlink((path_ + "/" + name).c_str());
      }
      closedir(dir);
    }
    rmdir(path_.c_str());
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Asks the holder on another thread while this one runs the holder's main loop.
TTry AskFromThread(TRuntimeClaim& asker, const std::string& request) {
  // kUnusable is only the starting value; the thread always overwrites it before the join returns.
  TTry result = TTry::kUnusable;
  std::atomic<bool> finished = false;
  // The ask waits up to 2000 ms for a reply that the holder can only send while this thread runs
  // the main loop; doing both on one thread would leave the ask unanswered.
  std::thread thread([&] {
    result = asker.TryClaimOrAsk(request, 2000ms);
    finished = true;
    // Wakes the main context so a blocked iteration returns and IterateUntil sees finished without
    // waiting for some other source to fire.
    g_main_context_wakeup(nullptr);
  });
  IterateUntil([&] { return finished.load(); });
  thread.join();
  return result;
}

// A display path inside the runtime folder is cut to its last name; anything else has '/', a
// leading '.', space, '%' and non-ASCII bytes written as %XX in upper-case hex. For "../x" the
// first dot becomes %2E and the slash %2F, giving "%2E.%2Fx". The empty name becomes "%00" so it
// still names a file.
TEST(RuntimeClaimFileStem, DisplayNamesBecomeSafeFileNames) {
  const struct {
    const char* display;
    const char* stem;
  } cases[] = {
      {"wayland-0", "wayland-0"},
      {"/run/user/1000/wayland-1", "wayland-1"},  // the same display, named in full
      {"/elsewhere/wayland-1", "%2Felsewhere%2Fwayland-1"},
      {"../x", "%2E.%2Fx"},
      {".hidden", "%2Ehidden"},
      {"a b%c", "a%20b%25c"},
      {"", "%00"},
      {"caf\xc3\xa9", "caf%C3%A9"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TRuntimeClaim::FileStem("/run/user/1000", c.display), c.stem) << c.display;
  }
  // A long name gives way to a hash: short, and different for different names.
  const std::string a = TRuntimeClaim::FileStem("/run", std::string(300, 'a'));
  const std::string b = TRuntimeClaim::FileStem("/run", std::string(300, 'b'));
  EXPECT_LE(a.size(), 48u);
  EXPECT_NE(a, b);
  EXPECT_EQ(a.find('/'), std::string::npos);
}

TEST(RuntimeClaim, TheFirstHoldsAndALaterOneIsAnsweredOnceItListens) {
  RuntimeFolder folder;
  TRuntimeClaim first(folder.path(), "plovik", "wayland-0");
  ASSERT_EQ(first.TryClaimOrAsk("present", 100ms), TTry::kHeld);
  // The lock's name is prefix, '-', stem and ".lock": "plovik" and "wayland-0" give
  // "plovik-wayland-0.lock".
  EXPECT_EQ(first.LockPath(), folder.path() + "/plovik-wayland-0.lock");

  // Held, but not listening yet (the window is not shown): no answer.
  TRuntimeClaim second(folder.path(), "plovik", "wayland-0");
  // The lock is held but no socket listens yet, so the 100 ms ask ends without a reply.
  EXPECT_EQ(second.TryClaimOrAsk("present", 100ms), TTry::kNoAnswer);

  std::vector<std::string> requests;
  ASSERT_TRUE(first.Listen([&](const std::string& r) { requests.push_back(r); }));
  EXPECT_EQ(AskFromThread(second, "present token-1"), TTry::kAnswered);
  EXPECT_EQ(requests, std::vector<std::string>{"present token-1"});

  // Another display is another claim.
  TRuntimeClaim elsewhere(folder.path(), "plovik", "wayland-1");
  EXPECT_EQ(elsewhere.TryClaimOrAsk("present", 100ms), TTry::kHeld);
}

TEST(RuntimeClaim, TheClaimIsFreeOnceTheHolderEndsHoweverItEnds) {
  RuntimeFolder folder;
  // Both ways a holder can end: _exit, which skips destructors, and SIGKILL. The pipe makes the
  // parent wait until the child holds the lock and listens; '1' reports that both worked.
  for (bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "killed" : "ended");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      TRuntimeClaim holder(folder.path(), "plovik", "wayland-0");
      const bool held = holder.TryClaimOrAsk("present", 100ms) == TTry::kHeld;
      const bool listens = held && holder.Listen([](const std::string&) {});
      const char byte = listens ? '1' : '0';
      (void)!write(ready[1], &byte, 1);
      if (!killed) _exit(0);  // without the destructor: the socket file stays behind
      // Only the killed case gets here; pause keeps the child holding the claim until the SIGKILL.
      pause();
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    ASSERT_EQ(byte, '1');
    if (killed) kill(child, SIGKILL);
    int status = 0;
    // Reaping the child means its process is gone; the kHeld that follows shows the lock went with
    // it.
    waitpid(child, &status, 0);

    // A socket file is left behind, with nobody on it; the next start holds at once and
    // removes it, and answers on a socket of its own.
    struct stat st = {};
    EXPECT_EQ(stat((folder.path() + "/plovik-wayland-0.sock").c_str(), &st), 0);
    TRuntimeClaim next(folder.path(), "plovik", "wayland-0");
    EXPECT_EQ(next.TryClaimOrAsk("present", 100ms), TTry::kHeld);
    // Right after kHeld the stale socket file is already gone; a new one appears only with Listen.
    EXPECT_NE(stat(next.SocketPath().c_str(), &st), 0);
    int asked = 0;
    ASSERT_TRUE(next.Listen([&](const std::string&) { ++asked; }));
    TRuntimeClaim later(folder.path(), "plovik", "wayland-0");
    EXPECT_EQ(AskFromThread(later, "present"), TTry::kAnswered);
    EXPECT_EQ(asked, 1);
  }
}

TEST(RuntimeClaim, TheHolderRemovesItsSocketAndLeavesTheClaimFree) {
  RuntimeFolder folder;
  std::string socketPath;
  {
    TRuntimeClaim holder(folder.path(), "plovik", "wayland-0");
    ASSERT_EQ(holder.TryClaimOrAsk("present", 100ms), TTry::kHeld);
    ASSERT_TRUE(holder.Listen([](const std::string&) {}));
    socketPath = holder.SocketPath();
    EXPECT_EQ(access(socketPath.c_str(), F_OK), 0);
  }
  // Destroying the holder removed its socket file and freed the lock, as the next kHeld shows.
  EXPECT_NE(access(socketPath.c_str(), F_OK), 0);
  TRuntimeClaim next(folder.path(), "plovik", "wayland-0");
  EXPECT_EQ(next.TryClaimOrAsk("present", 100ms), TTry::kHeld);
}

TEST(RuntimeClaim, RequestsThatAreNotALineInTimeAreDroppedUnanswered) {
  RuntimeFolder folder;
  TRuntimeClaim holder(folder.path(), "plovik", "wayland-0");
  ASSERT_EQ(holder.TryClaimOrAsk("present", 100ms), TTry::kHeld);
  int asked = 0;
  ASSERT_TRUE(holder.Listen([&](const std::string&) { ++asked; }));

  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", holder.SocketPath().c_str());
  const auto connectOne = [&] {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    EXPECT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    return fd;
  };
  // Too long a line, and one that never ends: both closed without an answer, and the
  // holder goes on answering others.
  const int tooLong = connectOne();
  // kMostRequest plus 100 bytes with no line feed is over the holder's limit; "present" without a
  // line feed never ends a line at all.
  const std::string flood(TRuntimeClaim::kMostRequest + 100, 'x');
  ASSERT_EQ(write(tooLong, flood.data(), flood.size()), static_cast<ssize_t>(flood.size()));
  const int silent = connectOne();
  ASSERT_EQ(write(silent, "present", 7), 7);
  // recv returning 0 means the peer closed with no data sent; MSG_DONTWAIT makes a still-open
  // socket return -1 at once instead of blocking.
  const auto closedUnanswered = [](int fd) {
    char c;
    return recv(fd, &c, 1, MSG_DONTWAIT) == 0;
  };
  // The holder only reads and closes while the main loop runs, so the loop is iterated for up to
  // 5000 ms until both sockets are closed.
  IterateUntil([&] { return closedUnanswered(tooLong) && closedUnanswered(silent); }, 5000);
  EXPECT_TRUE(closedUnanswered(tooLong));
  EXPECT_TRUE(closedUnanswered(silent));
  close(tooLong);
  close(silent);
  EXPECT_EQ(asked, 0);

  // After dropping both bad requests, the holder still answers a well-formed ask.
  TRuntimeClaim later(folder.path(), "plovik", "wayland-0");
  EXPECT_EQ(AskFromThread(later, "present"), TTry::kAnswered);
  EXPECT_EQ(asked, 1);
}

TEST(RuntimeClaim, AFolderThatCannotHoldTheLockIsSaidSo) {
  // The lock file cannot be made in a folder that does not exist, so the claim is unusable and
  // Listen refuses too.
  TRuntimeClaim claim("/nonexistent-plovik-folder", "plovik", "wayland-0");
  EXPECT_EQ(claim.TryClaimOrAsk("present", 100ms), TTry::kUnusable);
  EXPECT_FALSE(claim.Listen([](const std::string&) {}));
}

}  // namespace
}  // namespace plovik
