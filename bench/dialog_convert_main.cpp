// Times the dialog's convert on one program: a browse makes the working
// copy beside it (not timed), then the convert that follows, with both
// boxes checked, as the dialog runs it. Prints the seconds of the convert.
//   zarvel-bench-dialog PROGRAM

#include <chrono>
#include <cstdio>
#include <string>

#include "file_error_text.h"
#include "nc_pipeline.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: zarvel-bench-dialog PROGRAM\n");
    return 2;
  }
  zarvel::LocalFileSystem fs;
  const std::string path = argv[1];
  const zarvel::BrowseOutcome browsed = zarvel::BrowseNcProgram(fs, {path, path + ".temp"});
  if (browsed.status != zarvel::JobStatus::kAnalysed) {
    std::fprintf(stderr, "zarvel-bench-dialog: %s: the browse failed\n", argv[1]);
    return 1;
  }
  zarvel::ConvertRequest request;
  request.program = browsed.program;
  const auto start = std::chrono::steady_clock::now();
  const zarvel::ConvertOutcome converted = zarvel::ConvertNcProgram(fs, request);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (converted.status != zarvel::JobStatus::kConverted) {
    std::fprintf(stderr, "zarvel-bench-dialog: %s: %s\n", argv[1],
                 DescribeFileError(converted.error).c_str());
    return 1;
  }
  std::printf("%.6f\n", took.count());
  return 0;
}
