#pragma once

// Browse and convert, the two commands of the program, as one pipeline that
// every front end drives. It speaks only through PipelineEvents.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "file_system.h"
#include "nc_analysis.h"

namespace zarvel {

// Accepted for copying: 0 < size < kSizeGate.
inline constexpr std::uint64_t kSizeGate = 196605000;

class PipelineEvents {
 public:
  virtual ~PipelineEvents() = default;
  // One of the program's messages, owned by its window.
  virtual void Message(std::string_view text) = 0;
  // The size notice of the mapped file: its own caption, no owner.
  virtual void SizeNotice(std::string_view text, std::string_view caption) = 0;
  // A file could not be read, created or written; the command ends.
  virtual void FileException(const FileError& error) = 0;
  // The chosen file passed the size gate; its working copy comes next.
  virtual void PathsAccepted(const std::string& /*path*/, const std::string& /*tempPath*/) {}
};

enum class BrowseStatus {
  kAnalysed,        // the working copy is made and analysed
  kSizeUnreadable,  // the chosen file's size could not be read (missing, a folder)
  kSizeRefused,     // empty, or not below the size gate
  kCopyFailed,      // the working copy could not be made
  kOpenFailed,      // the working copy could not be mapped
};

struct BrowseResult {
  BrowseStatus status = BrowseStatus::kOpenFailed;
  NcAnalysis analysis;
  std::vector<std::uint32_t> liftLines;  // filled on request only
  std::string tempPath;                  // the working copy that was made
  FileError error;                       // why the size or the copy failed
};

struct BrowseRequest {
  std::string path;
  std::string tempPath;
  // Make the working copy under a new name of its own beside the program
  // instead of tempPath, leaving any file of that name alone.
  bool privateWorkingCopy = false;
  bool wantLiftLines = false;
};

// Size gate, working copy, mapping and analysis of one NC program.
BrowseResult BrowseNcProgram(FileSystem& fs, const BrowseRequest& request, PipelineEvents& events);

enum class ConvertStatus {
  kConverted,         // the program was rewritten
  kNothingToConvert,  // no lifts and no tool-parameter run: nothing written
  kOpenFailed,        // the working copy could not be mapped
  kWriteFailed,       // the program could not be rewritten; it is as it was
};

struct ConvertRequest {
  std::string path;
  std::string tempPath;
  std::string safeHeight;  // as the last browse found them
  std::string liftCount;
  bool removeToolParam = true;
  bool deleteWorkingCopy = true;
};

// Marks the working copy, writes the compacted program over the chosen one
// and deletes the working copy on request (not after a write failure).
ConvertStatus ConvertNcProgram(FileSystem& fs, const ConvertRequest& request,
                               PipelineEvents& events);

// "文件", the path and "已转换".
std::string ConvertedMessage(std::string_view path);

}  // namespace zarvel
