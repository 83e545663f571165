#pragma once

// Where the lift check posts the state it stands in after each slice, and
// the helpers that check slices ahead read their guess of the state their
// slice starts in.

#include "machine_state.h"
#include "worker_thread.h"

#ifdef ZARVEL_HAS_THREADS
#include <mutex>
#endif

namespace zarvel {

class CheckStateBoard {
 public:
  void Post(const MachineState& state) {
#ifdef ZARVEL_HAS_THREADS
    const std::lock_guard<std::mutex> lock(m_mutex);
#endif
    m_state = state;
  }
  MachineState Read() const {
#ifdef ZARVEL_HAS_THREADS
    const std::lock_guard<std::mutex> lock(m_mutex);
#endif
    return m_state;
  }

 private:
#ifdef ZARVEL_HAS_THREADS
  mutable std::mutex m_mutex;
#endif
  MachineState m_state;
};

}  // namespace zarvel
