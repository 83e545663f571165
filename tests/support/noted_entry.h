#pragma once

// A ledger entry as a run of ours would have noted the file at `path` as it
// is now (Linux: its device, inode and birth time).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <string>

#include "ledger_entry.h"

namespace zarvel::test {

inline LedgerEntry NotedEntry(LedgerEntry::Kind kind, const std::string& path) {
  struct statx st {};
  EXPECT_EQ(::statx(AT_FDCWD, path.c_str(), 0, STATX_INO | STATX_BTIME, &st), 0) << path;
  LedgerEntry entry;
  entry.kind = kind;
  entry.device = makedev(st.stx_dev_major, st.stx_dev_minor);
  entry.index = st.stx_ino;
  if (st.stx_mask & STATX_BTIME) {
    entry.born = st.stx_btime.tv_sec * 1000000000ull + st.stx_btime.tv_nsec;
  }
  entry.path = path;
  return entry;
}

}  // namespace zarvel::test
