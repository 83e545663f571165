#include "helper_pool.h"

#include <algorithm>

#if defined(__linux__)
#include <sched.h>
#endif

namespace zarvel {

#ifdef ZARVEL_HAS_THREADS

namespace {

// The processors this process may run on.
std::size_t UsableProcessors() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) {
    return static_cast<std::size_t>(CPU_COUNT(&set));
  }
#endif
  return std::thread::hardware_concurrency();
}

}  // namespace

std::size_t DefaultPipelineHelpers() {
  const std::size_t processors = UsableProcessors();
  return processors > 2 ? std::min(processors - 2, kMaxPipelineHelpers) : 0;
}

HelperPool::HelperPool(std::size_t threads) {
  m_threads.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) {
    std::thread thread;
    if (!StartWorker([this] { Help(); }, &thread)) break;
    m_threads.push_back(std::move(thread));
  }
}

HelperPool::~HelperPool() {
  {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_ending = true;
    m_work.clear();
  }
  m_handed.notify_all();
  for (std::thread& thread : m_threads) thread.join();
}

void HelperPool::Hand(std::function<void()> work, bool first) {
  {
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (first) {
      m_work.push_front(std::move(work));
    } else {
      m_work.push_back(std::move(work));
    }
    m_waiting.store(m_work.size(), std::memory_order_relaxed);
  }
  m_handed.notify_one();
}

// A helper waits some tens of microseconds for more work before it sleeps:
// a check ahead hands it a slice every few tens of microseconds, and waking
// a thread that sleeps costs as much again. There are helpers only beside
// two processors for the stages.
void HelperPool::Help() {
  for (;;) {
    std::function<void()> work;
    SpinUntil([this] { return m_waiting.load(std::memory_order_relaxed) != 0; });
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_handed.wait(lock, [this] { return m_ending || !m_work.empty(); });
      if (m_ending) return;
      work = std::move(m_work.front());
      m_work.pop_front();
      m_waiting.store(m_work.size(), std::memory_order_relaxed);
    }
    work();
  }
}

#else

std::size_t DefaultPipelineHelpers() {
  return 0;
}

#endif  // ZARVEL_HAS_THREADS

}  // namespace zarvel
