#pragma once

// zarvel-cli --picture: the toolpath of the FILE, read before it is
// converted, drawn once the report knows what became of each lift.

#include <string>

#include "cli_options.h"
#include "file_report.h"
#include "file_system.h"
#include "toolpath.h"

namespace zarvel::cli {

// What --picture read of the program before the run went on with it.
struct PictureReading {
  bool read = false;
  Toolpath toolpath;
  FileError error;
};

PictureReading ReadForPicture(FileSystem& fs, const std::string& file, const CliOptions& options);

// Draws what `reading` holds as options.picture and notes it in the report,
// or the failure as the report's error (when it has none of its own).
void WritePicture(FileSystem& fs, const CliOptions& options, const PictureReading& reading,
                  FileReport& report);

}  // namespace zarvel::cli
