#pragma once

// The dialog's job over one program: a browse makes the program's working
// copy and reads it, and a convert, on the user's word, writes the program
// from it. In between the job holds what the browse found. CZarvelDlg runs
// it a command at a time; zarvel-cli --keep-temp runs it from the browse to
// the convert, answering from its options where the dialog asks the user
// (ConvertKeepingWorkingCopy).

#include "file_system.h"
#include "nc_pipeline.h"
#include "stream_pipeline.h"

namespace zarvel {

class WorkingCopyJob {
 public:
  explicit WorkingCopyJob(FileSystem& fs) : m_fs(fs) {}

  // Browses a program; what it read, found and made moves from the
  // outcome's `program` into the job (Browsed), for Convert. With
  // `removeOnEnd` the working copy is the run's own until then: should the
  // run be ended without notice, the next run removes it.
  BrowseOutcome Browse(const BrowseRequest& request, bool removeOnEnd);
  // Whether the last browse made a working copy that no convert has used.
  bool HasWorkingCopy() const { return !m_browsed.workingCopy.empty(); }
  // What the last browse read and found; empty without a working copy.
  const BrowsedProgram& Browsed() const { return m_browsed; }
  // Converts the browsed program as `request` asks (its program is the
  // browsed one). After kFailed everything stays as it was, so that the
  // user can try again; after anything else the job holds nothing.
  ConvertOutcome Convert(ConvertRequest request);
  // Lets go of a working copy that no convert will use; the job then holds
  // nothing. A private one is deleted; a shown one is deleted when `remove`
  // asks and it is still the file the browse made, else it is the user's.
  void Discard(bool remove);

 private:
  void LetGo(bool remove);

  FileSystem& m_fs;
  // What the last browse read, found and made; empty when it made no
  // working copy. A browse whose copy failed leaves it empty: a file at the
  // working copy's name is then an older one, which must never be written
  // over the program.
  BrowsedProgram m_browsed;
};

// zarvel-cli --keep-temp: browses `request.path` into a private working
// copy, then converts it as the single pass would (`request.risky`,
// `request.again`), the marked working copy kept at `request.tempPath`.
StreamOutcome ConvertKeepingWorkingCopy(FileSystem& fs, const StreamRequest& request);

}  // namespace zarvel
