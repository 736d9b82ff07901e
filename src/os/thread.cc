/*
 * Starts detached pthreads. Start builds the attributes, and Trampoline receives the object as its
 * argument and calls the virtual Execute on the new thread. StartWorker reports a refusal on a
 * stream.
 */
#include "os/thread.h"

#include <pthread.h>

#include <cstring>

namespace plovik {

bool TThread::Start(std::size_t stackSize, int* error) {
  pthread_attr_t attr;
  int result = pthread_attr_init(&attr);
  if (result == 0) {
    pthread_t thread;
    result = pthread_attr_setstacksize(&attr, stackSize);
    if (result == 0) result = pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    if (result == 0) result = pthread_create(&thread, &attr, &TThread::Trampoline, this);
    // The attributes are destroyed on every path once initialised. The first nonzero result skips
    // the later steps and is the one reported.
    pthread_attr_destroy(&attr);
  }
  if (error != nullptr) *error = result;
  return result == 0;
}

void* TThread::Trampoline(void* self) {
  static_cast<TThread*>(self)->Execute();
  return nullptr;
}

bool StartWorker(TThread& thread, std::string_view role, std::size_t stackSize, std::FILE* err) {
  int error = 0;
  if (thread.Start(stackSize, &error)) return true;
  std::fprintf(err, "plovik: cannot start the %.*s: %s\n", static_cast<int>(role.size()),
               role.data(), std::strerror(error));
  std::fflush(err);
  return false;
}

}  // namespace plovik
