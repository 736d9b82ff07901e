/*
 * Tests the shared-library owner against the probe module at PROBE_MODULE_PATH, asking the loader
 * itself whether the module is still mapped. A path the loader refuses gives an empty owner whose
 * lookups return null. An open owner resolves the probe's function, and Close, destruction or
 * assignment over it each release the module. Each test expects the module unloaded when it
 * starts.
 */
#include "os/shared_library.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <utility>

namespace plovik {
namespace {

using AnswerFn = int (*)();
constexpr const char* kAnswer = "plovik_probe_answer";

// Whether the loader holds the probe module; asking does not keep it loaded.
bool ProbeLoaded() {
  // RTLD_NOLOAD returns a handle only when the module is already loaded and loads nothing itself;
  // the dlclose drops the reference that call added, so asking leaves the count unchanged.
  void* handle = ::dlopen(PROBE_MODULE_PATH, RTLD_LAZY | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  ::dlclose(handle);
  return true;
}

TEST(SharedLibrary, AFileTheLoaderRefusesGivesAnEmptyOwner) {
  for (const char* name : {"libplovik-no-such-library.so", "/nonexistent/libnothing.so"}) {
    SharedLibrary lib = SharedLibrary::Open(name);
    EXPECT_FALSE(lib) << name;
    EXPECT_EQ(lib.Symbol(kAnswer), nullptr) << name;
    EXPECT_EQ(lib.Function<AnswerFn>(kAnswer), nullptr) << name;
    lib.Close();  // nothing to release
    EXPECT_FALSE(lib);
  }
}

TEST(SharedLibrary, ResolvesWhatTheLibraryHasAndReleasesItOnClose) {
  // Precondition for the unload checks below: if anything else still held the probe module,
  // ProbeLoaded would stay true after Close.
  ASSERT_FALSE(ProbeLoaded());
  {
    SharedLibrary lib = SharedLibrary::Open(PROBE_MODULE_PATH);
    ASSERT_TRUE(lib);
    EXPECT_TRUE(ProbeLoaded());
    const AnswerFn answer = lib.Function<AnswerFn>(kAnswer);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(lib.Symbol("plovik_probe_absent"), nullptr);

    lib.Close();
    EXPECT_FALSE(lib);
    EXPECT_FALSE(ProbeLoaded()) << "Close released the library";
    EXPECT_EQ(lib.Symbol(kAnswer), nullptr);
  }
  {
    SharedLibrary lib = SharedLibrary::Open(PROBE_MODULE_PATH);
    ASSERT_TRUE(lib);
  }
  EXPECT_FALSE(ProbeLoaded()) << "the owner releases the library when it goes";
}

TEST(SharedLibrary, MovingHandsOverTheHandleAndAssigningOverReleasesTheOld) {
  SharedLibrary target = SharedLibrary::Open(PROBE_MODULE_PATH);
  ASSERT_TRUE(target);
  {
    SharedLibrary moved(std::move(target));
    EXPECT_FALSE(target);  // the moved-from state
    target = std::move(moved);
  }
  EXPECT_TRUE(target) << "the moved-from owners released nothing";
  EXPECT_TRUE(ProbeLoaded());

  target = SharedLibrary::Open("libplovik-no-such-library.so");
  EXPECT_FALSE(target);
  EXPECT_FALSE(ProbeLoaded()) << "the library held before the assignment is released";
}

}  // namespace
}  // namespace plovik
