#include <cstdio>

#include "file_report.h"
#include "text_decode.h"
#include "zarvel_texts.h"

namespace zarvel::cli {
namespace {

std::string JsonString(std::string_view bytes) {
  const std::string text = NcTextToUtf8(bytes);
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out += escaped;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

template <typename T, typename Format>
std::string JsonArray(const std::vector<T>& items, Format format) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ",";
    out += format(items[i]);
  }
  return out + "]";
}

}  // namespace

std::string ReportAsJson(const FileReport& report) {
  std::string out = "{\"file\":" + JsonString(report.file);
  out += ",\"tool_param\":" + JsonString(report.toolParam);
  out += ",\"safe_height\":" + JsonString(report.safeHeight);
  out += ",\"lift_count\":" + std::to_string(report.liftCount);
  out += ",\"lift_lines\":" +
         JsonArray(report.liftLines, [](std::uint32_t n) { return std::to_string(n); });
  out += std::string(",\"converted\":") + (report.converted ? "true" : "false");
  out += ",\"messages\":" + JsonArray(report.messages, JsonString);
  out += ",\"error\":" + (report.error ? JsonString(*report.error) : std::string("null"));
  return out + "}\n";
}

std::string ReportAsText(const FileReport& report) {
  std::string out = NcTextToUtf8(report.file) + "\n";
  const auto line = [&out](const char* label, const std::string& value) {
    out += std::string("  ") + label + " " + value + "\n";
  };
  line(texts::kToolParamLabel, NcTextToUtf8(report.toolParam));
  line(texts::kSafeHeightLabel, NcTextToUtf8(report.safeHeight));
  line(texts::kLiftCountLabel, std::to_string(report.liftCount));
  for (const std::string& message : report.messages) out += "  " + NcTextToUtf8(message) + "\n";
  return out;
}

}  // namespace zarvel::cli
