#pragma once

// Small pieces of G-code text as CAM systems write them.

#include <cstdint>
#include <string>

namespace zarvel::bench {

// Appends an axis word for a value in micrometres, the way CAM output reads:
// "X12.345", "Y-0.05", "Z2." (trailing zeros dropped, the point always kept).
void AppendAxis(std::string& line, char axis, std::int32_t micrometres);

// Appends "\r\n".
void EndLine(std::string& text);

}  // namespace zarvel::bench
