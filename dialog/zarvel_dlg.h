#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "file_system.h"
#include "machine_profile_file.h"
#include "working_copy_job.h"
#include "zarvel_view.h"

namespace zarvel {

// The main dialog's state and its two commands, free of any toolkit. The
// members are the only state the commands share; the edit fields merely
// show them.
class CZarvelDlg {
 public:
  CZarvelDlg(IZarvelView& view, FileSystem& fs);

  // The dialog's start: both check boxes checked.
  void OnInitDialog();
  void ResetFields();
  // The dialog closes: a working copy that the last browse made and no
  // convert used is deleted when 删除临时文件 is checked.
  void OnClose();
  void OnBnClickedBrowse();
  // Everything a browse does after the file choice, for a file chosen
  // another way (named on the command line, dropped on the window).
  void BrowseFile(const std::string& chosen);
  void OnBnClickedConvert();
  // The system menu's 查看刀路: the picture of the browsed program's
  // toolpath, the lifts as a convert that keeps the risky ones leaves them.
  void OnViewToolpath();
  // The machine the converted message estimates the time saved for, and
  // how its file was read (the front end reads it; the defaults else).
  void SetMachineProfile(const MachineProfile& profile, const ProfileLoad& load);
  // SetMachineProfile with the user's machine.conf (LoadUserMachineProfile).
  void ReadUserMachineProfile();

  const std::string& Path() const { return m_strPath; }
  const std::string& TempPath() const { return m_strTempPath; }
  const std::string& ToolParam() const { return m_strToolParam; }
  const std::string& SafeHeight() const { return m_strSafeHeight; }
  const std::string& LiftCount() const { return m_strLiftCount; }

 private:
  void EmptyFieldTexts();
  void ShowAnalysis();
  // The notes of a command, in order: the size notice in its own box, the
  // others as messages.
  void ShowNotes(const std::vector<Note>& notes);
  // Says why a command failed: its sentence, or the file error alone.
  void ReportFailure(JobStatus status, const FileError& error);
  // When the convert would remove risky lifts, asks whether to keep them
  // (是), remove them too (否) or convert nothing (取消, false).
  bool ChooseKeptLifts(std::vector<std::uint32_t>* keptLifts);

  IZarvelView& m_view;
  FileSystem& m_fs;
  std::string m_strPath;
  std::string m_strTempPath;
  std::string m_strToolParam;
  std::string m_strSafeHeight;
  std::string m_strLiftCount;
  // The browse and the convert; it holds what the last browse found and
  // made, for the convert. A browse whose copy failed keeps both paths
  // above, but the job then holds nothing.
  WorkingCopyJob m_job;
  MachineProfile m_profile;
  ProfileLoad m_profileLoad;
};

}  // namespace zarvel
