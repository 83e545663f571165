#pragma once

// The steps that every job takes the same way: the size gate, the names a
// job will write beside the program, and the notes of what a program lacks.

#include <string>
#include <vector>

#include "file_system.h"
#include "job_notes.h"
#include "job_status.h"
#include "stream_io.h"

namespace zarvel {

// Whether `path` may be read for its size; where not, its status in
// *failure: kSizeUnreadable or kSizeRefused.
bool PassesSize(FileSystem& fs, const std::string& path, bool gate, JobStatus* failure,
                FileError* error);

// The status of a job that failed: kChanged for a program another one
// changed, else `failed`.
inline JobStatus FailureOf(const FileError& error, JobStatus failed) {
  return error.IsChange() ? JobStatus::kChanged : failed;
}

// A ReadFn over an open file; a failed read leaves its cause in *error.
ReadFn ReadFrom(InputFile& in, FileError* error);
// A WriteFn into an open file; a failed write leaves its cause in *error.
WriteFn WriteTo(OutputFile& out, FileError* error);

// Finds the program's own file (links resolved) and makes sure that every
// fresh file a job makes beside it, and beside `tempPath` when given, can
// be named, before anything is written.
bool PrepareNames(FileSystem& fs, const std::string& path, const std::string& tempPath,
                  std::string* realPath, FileError* error);

// What a converted program lacked, in the order a convert says it: no lifts,
// and no tool-parameter run where one was to be removed (or one that does
// not stand on a line of its own: `toolRunMisplaced`).
std::vector<Note> MissingNotes(bool liftsFound, bool removeToolParam, bool toolRunFound,
                               bool toolRunMisplaced = false);

}  // namespace zarvel
