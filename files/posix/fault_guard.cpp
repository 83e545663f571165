#include "fault_guard.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

namespace zarvel {
namespace {

// What the handler reads: set before it is installed, cleared after it is
// taken away. One guard at a time; a second one guards nothing.
std::atomic<std::uintptr_t> g_begin{0};
std::atomic<std::uintptr_t> g_end{0};
std::atomic<bool> g_faulted{false};
struct sigaction g_previous {};

// Only system calls here, as a signal handler may make.
extern "C" void OnBusError(int signal, siginfo_t* info, void* /*context*/) {
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  if (address >= g_begin.load() && address < g_end.load()) {
    const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    void* page = reinterpret_cast<void*>(address & ~(pageSize - 1));
    if (::mmap(page, pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1,
               0) != MAP_FAILED) {
      g_faulted.store(true);
      return;  // the access is made again, on the page of zero bytes
    }
  }
  // Not ours: as if this handler had never been there.
  ::sigaction(signal, &g_previous, nullptr);
}

}  // namespace

MappedFaultGuard::MappedFaultGuard(unsigned char* view, std::size_t length) {
  if (!view || length == 0 || g_end.load() != 0) return;
  g_faulted.store(false);
  g_begin.store(reinterpret_cast<std::uintptr_t>(view));
  g_end.store(reinterpret_cast<std::uintptr_t>(view) + length);
  struct sigaction action {};
  action.sa_sigaction = OnBusError;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  m_installed = ::sigaction(SIGBUS, &action, &g_previous) == 0;
  if (!m_installed) g_end.store(0);
}

MappedFaultGuard::~MappedFaultGuard() {
  if (!m_installed) return;
  ::sigaction(SIGBUS, &g_previous, nullptr);
  g_begin.store(0);
  g_end.store(0);
}

bool MappedFaultGuard::Faulted() const {
  return m_installed && g_faulted.load();
}

}  // namespace zarvel
