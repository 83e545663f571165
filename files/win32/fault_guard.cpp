#include "fault_guard.h"

namespace zarvel {

// A file mapped here cannot be cut (ERROR_USER_MAPPED_FILE): nothing faults.
MappedFaultGuard::MappedFaultGuard(unsigned char* /*view*/, std::size_t /*length*/) {}

MappedFaultGuard::~MappedFaultGuard() = default;

bool MappedFaultGuard::Faulted() const {
  return false;
}

}  // namespace zarvel
