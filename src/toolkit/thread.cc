/*
 * Starts a detached POSIX thread with a chosen stack size, which runs Execute on this TThread.
 */
#include "toolkit/thread.h"

#include <pthread.h>

namespace plovik {

bool TThread::Start(std::size_t stackSize) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_t thread;
  // Detached, so nothing joins it; the attributes are destroyed whichever step failed.
  bool ok = pthread_attr_setstacksize(&attr, stackSize) == 0 &&
            pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED) == 0 &&
            pthread_create(&thread, &attr, &TThread::Trampoline, this) == 0;
  pthread_attr_destroy(&attr);
  return ok;
}

void* TThread::Trampoline(void* self) {
  static_cast<TThread*>(self)->Execute();
  return nullptr;
}

}  // namespace plovik
