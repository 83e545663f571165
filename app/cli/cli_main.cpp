#include "cli_main.h"

#include <cerrno>
#include <cstring>

#include "cli_options.h"
#include "cli_words.h"
#include "file_report.h"
#include "text_decode.h"

namespace zarvel::cli {

int RunCli(FileSystem& fs, const std::vector<std::string>& args, std::ostream& out,
           std::ostream& err, const std::function<void()>& outputAsBytes) {
  CliOptions options;
  switch (ParseCliOptions(args, &options, out, err)) {
    case CliRequest::kShownHelp:
      return out.flush() ? 0 : 1;
    case CliRequest::kUsageError:
      return 2;
    case CliRequest::kRun:
      break;
  }
  // A diff is bytes: CR LF lines must reach it as they are.
  if (options.diff && outputAsBytes) outputAsBytes();
  int status = 0;
  std::string reportError;
  for (const std::string& file : options.files) {
    // With --diff the diff has standard output, and the report goes aside.
    const FileReport report =
        options.diff ? DiffFile(fs, file, options, out) : ProcessFile(fs, file, options);
    (options.diff ? err : out) << (options.json ? ReportAsJson(report) : ReportAsText(report));
    out.flush();
    if (!out && reportError.empty()) reportError = std::strerror(errno);
    if (report.error) {
      // Every line on stderr names the program it is about.
      const bool named = report.error->compare(0, file.size(), file) == 0;
      err << "zarvel-cli: " << (named ? "" : EscapeInvalidUtf8(file) + ": ")
          << EscapeInvalidUtf8(*report.error) << "\n";
      for (const std::string& detail : report.errorDetails) {
        err << "zarvel-cli: " << EscapeInvalidUtf8(file) << ": " << detail << "\n";
      }
      status = 1;
    }
    // --check and --dry-run fail where a conversion would be refused.
    if (report.refused) status = 1;
  }
  // A report that did not reach its reader is a failure of its own.
  if (!reportError.empty()) {
    err << "zarvel-cli: "
        << (options.diff ? WordsWith("the diff could not be written: %s", {reportError})
                         : WordsWith("the report could not be written: %s", {reportError}))
        << "\n";
    status = 1;
  }
  return status;
}

}  // namespace zarvel::cli
