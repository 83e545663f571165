#pragma once

// Threads that take on work of a pipeline's first stage which needs nothing
// of the slices before it, so that more processors than the two stages' share
// a reading (HelperPool); and the value such work makes, taken by the second
// stage once it is there (Pending). Where the standard library has no
// threads (the Windows builds), there are no helpers, and every Pending is
// made at once.

#include <cstddef>
#include <memory>
#include <utility>

#include "worker_thread.h"

#ifdef ZARVEL_HAS_THREADS
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "spin_wait.h"
#endif

namespace zarvel {

// A value made now, or later by a helper: Take waits for it. Each is taken
// once.
template <typename T>
class Pending {
 public:
  Pending() = default;
  explicit Pending(T value) : m_value(std::move(value)) {}

  T Take() {
#ifdef ZARVEL_HAS_THREADS
    if (m_slot) return m_slot->Take();
#endif
    return std::move(m_value);
  }

#ifdef ZARVEL_HAS_THREADS
  // Where a helper puts the value, shared with the Pending that waits for it.
  class Slot {
   public:
    void Set(T value) {
      {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_value = std::move(value);
        m_ready.store(true, std::memory_order_release);
      }
      m_set.notify_one();
    }
    T Take() {
      SpinUntil([this] { return m_ready.load(std::memory_order_acquire); });
      std::unique_lock<std::mutex> lock(m_mutex);
      m_set.wait(lock, [this] { return m_ready.load(std::memory_order_relaxed); });
      return std::move(m_value);
    }

   private:
    std::mutex m_mutex;
    std::condition_variable m_set;
    std::atomic<bool> m_ready{false};
    T m_value;
  };

  explicit Pending(std::shared_ptr<Slot> slot) : m_slot(std::move(slot)) {}
#endif

 private:
  T m_value;
#ifdef ZARVEL_HAS_THREADS
  std::shared_ptr<Slot> m_slot;
#endif
};

#ifdef ZARVEL_HAS_THREADS

// Up to `threads` helpers, started at once (fewer when the system gives
// fewer), taking the work handed to them in the order it came. Work not
// started when the pool goes is dropped; the work under way is waited for,
// so what it reads must outlive the pool.
class HelperPool {
 public:
  explicit HelperPool(std::size_t threads);
  ~HelperPool();
  HelperPool(const HelperPool&) = delete;
  HelperPool& operator=(const HelperPool&) = delete;

  std::size_t Size() const { return m_threads.size(); }
  // The work handed and not yet taken by a helper, read without the lock.
  std::size_t Waiting() const { return m_waiting.load(std::memory_order_relaxed); }

  // make() on a helper; its value, to take when it is needed. Only with
  // Size() != 0. Work handed `first` goes before the work waiting.
  template <typename T, typename Make>
  Pending<T> Later(Make make, bool first = false) {
    auto slot = std::make_shared<typename Pending<T>::Slot>();
    Hand([slot, make = std::move(make)]() mutable { slot->Set(make()); }, first);
    return Pending<T>(std::move(slot));
  }

 private:
  void Hand(std::function<void()> work, bool first);
  void Help();

  std::mutex m_mutex;
  std::condition_variable m_handed;
  std::deque<std::function<void()>> m_work;
  std::atomic<std::size_t> m_waiting{0};  // m_work's size
  bool m_ending = false;
  std::vector<std::thread> m_threads;
};

#endif  // ZARVEL_HAS_THREADS

// The helpers a reading takes by default where the standard library has
// threads: the processors this process may use beyond the two of the
// stages, at most kMaxPipelineHelpers.
inline constexpr std::size_t kMaxPipelineHelpers = 4;
std::size_t DefaultPipelineHelpers();
// A number of helpers that asks for DefaultPipelineHelpers().
inline constexpr std::size_t kDefaultHelpers = static_cast<std::size_t>(-1);

}  // namespace zarvel
