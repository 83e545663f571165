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
  kChanged,         // the program changed while it was read
  kOpenFailed,      // the working copy could not be mapped
};

// Where browse leaves the working copy.
enum class WorkingCopyPlace {
  kAtTempPath,  // at the request's tempPath, as the dialog shows it
  kPrivate,     // under a fresh name of its own, for the caller alone
  kNone,        // nowhere: analysed, then removed
};

struct BrowseRequest {
  std::string path;
  std::string tempPath;
  WorkingCopyPlace place = WorkingCopyPlace::kAtTempPath;
  bool wantLiftLines = false;
};

// The program a browse read and the working copy it made: what convert
// needs to be sure it still works on the same files.
struct BrowsedFiles {
  std::string realPath;             // the program's own file, links resolved
  FileIdentity programVersion;      // the version of the program that was read
  std::string workingCopy;          // where the working copy is
  FileIdentity workingCopyVersion;  // the working copy as browse made it
};

struct BrowseResult {
  BrowseStatus status = BrowseStatus::kOpenFailed;
  NcAnalysis analysis;
  std::vector<std::uint32_t> liftLines;  // filled on request only
  BrowsedFiles files;
  FileError error;  // why the size, the copy or the names failed
};

// Size gate, working copy, mapping and analysis of one NC program.
BrowseResult BrowseNcProgram(FileSystem& fs, const BrowseRequest& request, PipelineEvents& events);

enum class ConvertStatus {
  kConverted,         // the program was rewritten
  kNothingToConvert,  // no lifts and no tool-parameter run: nothing written
  kOpenFailed,        // the working copy could not be mapped
  kChanged,           // the program or the working copy changed since browse
  kWriteFailed,       // the program could not be rewritten; it is as it was
};

struct ConvertRequest {
  std::string path;      // the program as chosen
  std::string tempPath;  // where a kept working copy goes
  BrowsedFiles files;
  std::string safeHeight;  // as the last browse found them
  std::string liftCount;
  bool removeToolParam = true;
  bool deleteWorkingCopy = true;
  // The working copy is private (kPrivate): mark it itself instead of a
  // copy of it, as no later convert will use it again.
  bool markInPlace = false;
};

struct ConvertResult {
  ConvertStatus status = ConvertStatus::kOpenFailed;
  FileError error;  // why the program was not rewritten
};

// Marks a copy of the working copy, writes the compacted program over the
// chosen one and keeps the marked copy or deletes the working copy on
// request. After any failure the working copy is as browse left it, so that
// converting again gives what the first try would have given.
ConvertResult ConvertNcProgram(FileSystem& fs, const ConvertRequest& request,
                               PipelineEvents& events);

// "文件", the path and "已转换".
std::string ConvertedMessage(std::string_view path);

}  // namespace zarvel
