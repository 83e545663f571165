#pragma once

// A mapped view that another program cuts faults when a page past the new
// end is touched (SIGBUS on POSIX); nothing else can stop that from
// happening. While a guard lives, such a fault in its view does not end the
// program: the page is replaced by one of zero bytes, and the guard says it
// happened. The file itself was cut, which the caller then reports. A
// fault anywhere else is left as it was. On Windows a mapped file cannot be
// cut, and a guard does nothing.

#include <cstddef>

namespace zarvel {

class MappedFaultGuard {
 public:
  MappedFaultGuard(unsigned char* view, std::size_t length);
  ~MappedFaultGuard();
  MappedFaultGuard(const MappedFaultGuard&) = delete;
  MappedFaultGuard& operator=(const MappedFaultGuard&) = delete;

  // Whether a page of the view faulted since the guard began.
  bool Faulted() const;

 private:
  bool m_installed = false;
};

}  // namespace zarvel
