#include "os/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "support/wait_for.h"

namespace plovik {
namespace {

class FlagThread : public TThread {
 public:
  std::atomic<bool> ran{false};

 protected:
  void Execute() override { ran = true; }
};

/// Everything written to a temporary stream, as text.
std::string Contents(std::FILE* stream) {
  std::fflush(stream);
  std::rewind(stream);
  std::string text;
  for (int c; (c = std::fgetc(stream)) != EOF;) text += static_cast<char>(c);
  return text;
}

TEST(StartWorker, StartsTheThreadAndSaysNothing) {
  std::FILE* err = std::tmpfile();
  ASSERT_NE(err, nullptr);
  // Detached and possibly still finishing after the test: never freed, as in the program,
  // and held by a static so that it stays reachable once its body has returned.
  static auto* const thread = new FlagThread;
  EXPECT_TRUE(StartWorker(*thread, "device watcher", kWorkerStackSize, err));
  EXPECT_TRUE(testing::WaitFor([&] { return thread->ran.load(); }));
  EXPECT_EQ(Contents(err), "");
  std::fclose(err);
}

TEST(StartWorker, SaysInOneLineWhichWorkerTheSystemRefusedAndWhy) {
  std::FILE* err = std::tmpfile();
  ASSERT_NE(err, nullptr);
  FlagThread thread;
  // Far below any stack the system accepts (PTHREAD_STACK_MIN): the attribute is refused.
  EXPECT_FALSE(StartWorker(thread, "device watcher", 1, err));
  EXPECT_EQ(Contents(err), "plovik: cannot start the device watcher: Invalid argument\n");
  EXPECT_FALSE(thread.ran.load());
  std::fclose(err);

  int error = 0;
  EXPECT_FALSE(thread.Start(1, &error));
  EXPECT_EQ(error, EINVAL);
}

}  // namespace
}  // namespace plovik
