/*
 * Passes blocks from the caller to the thread through one slot, m_block. While m_pending is false
 * the slot is the caller's to fill; once true, it is the thread's until the write ends. Both sides
 * wait on m_changed for that flag to turn.
 */
#include "background_writes.h"

#include <cstring>
#include <utility>

#include "worker_thread.h"

namespace zarvel::posix {

// The thread takes no signal meant for the process (StartWorker).
BackgroundWrites::BackgroundWrites(WriteAll writeAll) : m_writeAll(std::move(writeAll)) {
  StartWorker([this] { Run(); }, &m_thread);
}

BackgroundWrites::~BackgroundWrites() {
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    WaitIdle(lock);
    m_stopping = true;
  }
  m_changed.notify_all();
  if (m_thread.joinable()) m_thread.join();
}

// Needs Started(): without the thread nothing clears m_pending, and the next wait would not end.
int BackgroundWrites::Write(const unsigned char* data, std::size_t size) {
  std::unique_lock<std::mutex> lock(m_mutex);
  WaitIdle(lock);
  if (m_error != 0) return m_error;
  m_block.assign(data, data + size);  // the thread holds no block: this one is ours
  m_pending = true;
  lock.unlock();
  m_changed.notify_all();
  return 0;
}

int BackgroundWrites::Drain() {
  std::unique_lock<std::mutex> lock(m_mutex);
  WaitIdle(lock);
  return m_error;
}

void BackgroundWrites::WaitIdle(std::unique_lock<std::mutex>& lock) {
  m_changed.wait(lock, [this] { return !m_pending; });
}

void BackgroundWrites::Run() {
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    m_changed.wait(lock, [this] { return m_pending || m_stopping; });
    if (!m_pending) return;  // stopping, with nothing left
    // The write runs unlocked: m_pending, still true, keeps Write from touching m_block meanwhile.
    lock.unlock();
    const int error = m_writeAll(m_block.data(), m_block.size());
    lock.lock();
    if (m_error == 0) m_error = error;
    m_pending = false;
    m_changed.notify_all();
  }
}

}  // namespace zarvel::posix
