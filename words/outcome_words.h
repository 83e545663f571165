#pragma once

// The program's sentences for what browse and convert report, shared by
// the dialog and by zarvel-cli's report.

#include <cstdint>
#include <string>
#include <string_view>

#include "job_status.h"
#include "nc_pipeline.h"

namespace zarvel {

// "文件大小限制在：187MB以内！" for a limit of 187 MiB.
std::string SizeNoticeText(std::uint32_t limitMb);

// The sentence of a note of convert ("此文件没有抬刀!", ...); the size
// notice is SizeNoticeText, shown in a box of its own.
std::string NoteText(const Note& note);

// The sentence the dialog shows for a job that failed with `status`; empty
// where the file error alone says it (kFailed) or the job did not fail.
std::string FailureText(JobStatus status);

// "文件", the path and "已转换"; when risky lifts stayed, how many.
std::string ConvertedMessage(std::string_view path, std::uint32_t liftsKept = 0);

}  // namespace zarvel
