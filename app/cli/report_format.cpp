#include <cstdio>

#include "file_report.h"
#include "text_decode.h"
#include "zarvel_texts.h"

namespace zarvel::cli {
namespace {

// NC text (a tool comment, a safe height) is decoded as the dialog shows it;
// names and messages keep their bytes, escaped where they are not UTF-8.
enum class Bytes { kNcText, kName };

std::string JsonString(std::string_view bytes, Bytes kind) {
  const std::string text = kind == Bytes::kNcText ? NcTextToUtf8(bytes) : EscapeInvalidUtf8(bytes);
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
  const auto name = [](std::string_view bytes) { return JsonString(bytes, Bytes::kName); };
  std::string out = "{\"file\":" + name(report.file);
  out += ",\"tool_param\":" + JsonString(report.toolParam, Bytes::kNcText);
  out += ",\"safe_height\":" + JsonString(report.safeHeight, Bytes::kNcText);
  out += ",\"lift_count\":" + std::to_string(report.liftCount);
  out += ",\"lift_lines\":" +
         JsonArray(report.liftLines, [](std::uint32_t n) { return std::to_string(n); });
  out += std::string(",\"converted\":") + (report.converted ? "true" : "false");
  out += ",\"messages\":" + JsonArray(report.messages, name);
  out += ",\"error\":" + (report.error ? name(*report.error) : std::string("null"));
  return out + "}\n";
}

std::string ReportAsText(const FileReport& report) {
  std::string out = EscapeInvalidUtf8(report.file) + "\n";
  const auto line = [&out](const char* label, const std::string& value) {
    out += std::string("  ") + label + " " + value + "\n";
  };
  line(texts::kToolParamLabel, NcTextToUtf8(report.toolParam));
  line(texts::kSafeHeightLabel, NcTextToUtf8(report.safeHeight));
  line(texts::kLiftCountLabel, std::to_string(report.liftCount));
  for (const std::string& message : report.messages) {
    out += "  " + EscapeInvalidUtf8(message) + "\n";
  }
  return out;
}

}  // namespace zarvel::cli
