/*
 * Reads a program's toolpath and later turns it into a picture file. A failed read is not reported
 * at once: its cause travels in the PictureReading until WritePicture puts it in the report. A
 * good reading is laid out as a Drawing, encoded in memory and then written, and the first step
 * that fails ends the work.
 */
#include "picture_output.h"

#include "cli_words.h"
#include "file_error_text.h"
#include "picture_job.h"
#include "picture_layout.h"
#include "svg_picture.h"
#include "text_decode.h"
#ifdef ZARVEL_CAIRO
#include "cairo_picture.h"
#endif

namespace zarvel::cli {

PictureReading ReadForPicture(FileSystem& fs, const std::string& file, const CliOptions& options) {
  PictureReading reading;
  reading.read = ReadToolpath(fs, file, options.risky, &reading.toolpath, &reading.error);
  return reading;
}

namespace {

// The picture's own words, in the user's language.
PictureWords CliPictureWords() {
  PictureWords words;
  words.fromAbove = Words("toolpath from above (X/Y)");
  words.heights = Words("tool height (Z) along the program");
  words.removed = Words("removed lifts");
  words.kept = Words("kept risky lifts");
  words.line = Words("line");
  return words;
}

// The bytes of `drawing` as the file `path` names them: SVG, or PNG where
// cairo draws them. False, with the cause, where they cannot be made.
bool PictureBytes(const Drawing& drawing, const std::string& path, std::string* bytes,
                  std::string* cause) {
  // The path alone picks the format: what PictureIsSvg turns down goes to cairo, or fails in a
  // build without it.
  if (PictureIsSvg(path)) {
    *bytes = DrawingAsSvg(drawing);
    return true;
  }
#ifdef ZARVEL_CAIRO
  // Even a build with ZARVEL_CAIRO can find the library absent at run time; that case is told
  // apart because a .svg name gets round it.
  const PngOutcome png = DrawingAsPng(drawing, bytes);
  if (png == PngOutcome::kNoCairo) {
    *cause = Words(
        "a .png needs the cairo library (libcairo2), which is not there; name a .svg FILE "
        "instead");
    return false;
  }
  if (png == PngOutcome::kFailed) {
    *cause = Words("cairo could not draw it");
    return false;
  }
  return true;
#else
  *cause = Words("this build makes .svg pictures only");
  return false;
#endif
}

}  // namespace

void WritePicture(FileSystem& fs, const CliOptions& options, const PictureReading& reading,
                  FileReport& report) {
  // An error the report already has stays, so a failed conversion is not hidden by its picture's
  // failure.
  const auto fail = [&report](const std::string& cause) {
    if (!report.error) report.error = WordsWith("the picture could not be made: %s", {cause});
  };
  if (!reading.read) {
    fail(DescribeFileError(reading.error));
    return;
  }
  const Drawing drawing =
      LayoutPicture(reading.toolpath, EscapeInvalidUtf8(report.file), CliPictureWords());
  std::string bytes;
  std::string cause;
  // The bytes are complete before the file is touched, so a failed drawing leaves an earlier
  // picture at that path as it was.
  if (!PictureBytes(drawing, options.picture, &bytes, &cause)) {
    fail(cause);
    return;
  }
  FileError error;
  if (!WritePictureFile(fs, options.picture, bytes, &error)) {
    fail(DescribeFileError(error));
    return;
  }
  // Set last: the reports show a picture's path only once it was written.
  report.picture = options.picture;
}

}  // namespace zarvel::cli
