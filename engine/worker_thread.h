#pragma once

// A thread of the engine's own, for a stage of a pipeline: it takes none of
// the signals sent to the process (an interrupt, a stop), which the calling
// thread handles, only those its own faults raise. Where the standard
// library has no threads (the Windows builds), there is none to start.

#include <functional>

#if defined(_GLIBCXX_HAS_GTHREADS) || !defined(__GLIBCXX__)
#define ZARVEL_HAS_THREADS 1
#include <thread>
#endif

namespace zarvel {

#ifdef ZARVEL_HAS_THREADS
// Starts `work` on a new thread; false (and nothing started) when the
// system has none to give.
bool StartWorker(std::function<void()> work, std::thread* thread);
#endif

}  // namespace zarvel
