#pragma once

// The few platform calls that a mapped working copy needs. One source file
// per platform implements them; everything above this line is shared.

#include <cstddef>
#include <cstdint>
#include <string>

#include "file_system.h"

namespace zarvel::native {

#ifdef _WIN32
using Handle = void*;  // HANDLE
#else
using Handle = int;  // file descriptor
#endif

// The value a handle holds while nothing is open.
Handle InvalidHandle();

// Opens an existing file for reading and writing, admitting no other opener
// while it stays open. False when the file is missing, is not a regular file
// or is held by someone else. A link at `path` is followed only when
// `ownLink` says it is one of this process's own (the way to a file no name
// leads to); any other is refused.
bool OpenExclusive(const std::string& path, bool ownLink, Handle* file);

// Creates a read-write mapping object over the whole file. On platforms
// without mapping objects this succeeds and yields the file handle again.
bool CreateMapping(Handle file, Handle* mapping);

// The granularity of mapped views; 65,536 where the platform has none.
std::uint32_t AllocationGranularity();

bool FileSize(Handle file, std::uint64_t* size);

// Maps `length` bytes from offset 0, shared with the file and writable.
unsigned char* MapView(Handle file, Handle mapping, std::uint32_t length);

void UnmapView(unsigned char* view, std::uint32_t length);

// Reads up to `capacity` bytes at `offset` through the file; *got == 0 at
// its end.
bool ReadAt(Handle file, std::uint64_t offset, unsigned char* buffer, std::size_t capacity,
            std::size_t* got);

// The identity of the open file.
bool IdentifyOpen(Handle file, FileIdentity* identity);

// Starts watching the open file for writes, cuts and growth by anyone else
// from now on. InvalidHandle() where nobody else can write it (it is open
// without sharing) or where nothing can watch it.
Handle WatchWrites(Handle file);
// Whether the watch saw such a change since it began.
bool WatchSawWrites(Handle watch);
void CloseWatch(Handle watch);

// The system's error number of the call that failed last on this thread
// (errno; GetLastError on Windows), and whether it says the file is held by
// another opener.
int LastError();
bool MeansInUse(int code);
void CloseMapping(Handle mapping);
void CloseFile(Handle file);

}  // namespace zarvel::native
