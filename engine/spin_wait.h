#pragma once

// Short waits for another thread of a pipeline that is usually microseconds
// away: a processor that slept (in a virtual machine above all) takes long
// to wake, so a wait first spins a little before it sleeps.

namespace zarvel {

// A moment's wait without giving up the processor.
inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Waits until ready() a little without sleeping, before the caller sleeps.
template <typename Ready>
void SpinUntil(Ready ready) {
  constexpr int kSpins = 4000;  // some tens of microseconds
  for (int i = 0; i < kSpins && !ready(); ++i) CpuRelax();
}

}  // namespace zarvel
