#pragma once

// The label of a file in a unified diff's "---" and "+++" lines, as GNU diff
// writes it and GNU patch reads it: the name, a tab, the modification time
// in local time ("2026-12-16 06:21:04.123456789 +0100").

#include <cstdint>
#include <string>

namespace zarvel {

// The name as it stands, or C-quoted in double quotes when it holds a space,
// a quote, a backslash, a control character or a byte above 0x7F.
std::string DiffName(const std::string& name);

// `seconds` and `nanoseconds` since 1970-01-01 UTC, written for the time
// zone that lies `utcOffsetSeconds` east of UTC.
std::string DiffTime(std::int64_t seconds, std::uint32_t nanoseconds, long utcOffsetSeconds);

// The label of `name`, last modified at `modified` (FileIdentity::modified:
// nanoseconds since 1970, or 100 ns units since 1601 on Windows), in the
// machine's local time.
std::string DiffLabel(const std::string& name, std::int64_t modified);

}  // namespace zarvel
