#pragma once

// The program's own texts, once, in UTF-8. Each front end converts them for
// its toolkit.

namespace zarvel::texts {

inline constexpr char kSizeNoticeBefore[] = "文件大小限制在：";
inline constexpr char kSizeNoticeAfter[] = "MB以内！";
inline constexpr char kSizeNoticeCaption[] = "提示";

inline constexpr char kFileTooLarge[] = "文件过大无法打开!";
inline constexpr char kOpenFailed[] = "打开文件失败!";
inline constexpr char kChooseFile[] = "请选择文件!";
inline constexpr char kCreateFailed[] = "创建文件失败!";
inline constexpr char kNoLifts[] = "此文件没有抬刀!";
inline constexpr char kNoToolParam[] = "此文件没有刀具参数!";
// The tool-parameter comment shares its line with other text: left as it is.
inline constexpr char kToolParamNotOwnLine[] = "刀具参数不是单独的一行，未删除!";
// The program or its working copy changed since the browse that read it.
inline constexpr char kFileChanged[] = "文件已被修改，请重新浏览!";
inline constexpr char kConvertedBefore[] = "文件";
inline constexpr char kConvertedAfter[] = "已转换";
// After the converted message when risky lifts stayed: the count between.
inline constexpr char kKeptBefore[] = "，保留了 ";
inline constexpr char kKeptAfter[] = " 处有风险的抬刀";
// After the converted message: the machine time the removed lifts save,
// estimated ("，节省约 1 分 12 秒"), in hours, minutes and seconds.
inline constexpr char kSavedAbout[] = "，节省约 ";
inline constexpr char kSavedUnderSecond[] = "，节省不到 1 秒";
inline constexpr char kHours[] = " 小时";
inline constexpr char kMinutes[] = " 分";
inline constexpr char kSeconds[] = " 秒";
// After it where the machine profile file could not be used: the file, then
// the line where it is wrong.
inline constexpr char kProfileBadBefore[] = "（机床参数文件 ";
inline constexpr char kProfileBadLine[] = " 第 ";
inline constexpr char kProfileLineWrong[] = " 行有误";
inline constexpr char kProfileWrong[] = " 有误";
inline constexpr char kProfileUnreadable[] = " 无法读取";
inline constexpr char kProfileDefaults[] = "，按默认参数估算）";
// Every lift stayed and nothing else was to be removed.
inline constexpr char kAllLiftsKept[] = "有风险的抬刀均已保留，文件未修改!";
// After the converted message when the program's folder could not be
// flushed after the rename: then the folder and the cause, each on a line.
inline constexpr char kAfterCommitWarning[] =
    "，但所在文件夹未能写入磁盘，此时断电可能使转换失效：";
// After the converted message when the runner, not the superuser, could
// not give the new program its owner or group: it is the runner's now.
inline constexpr char kOwnerChanged[] =
    "，现归您及您的组所有（只有超级用户能把文件交给其他用户或组）";
// After the analysis of a program in which a line begins with an
// apostrophe, as a removed lift leaves it; it may be converted all the same.
inline constexpr char kLooksConverted[] = "此文件似乎已转换过!";

// The question before a convert that would remove risky lifts: the count
// between the first two, then a line per lift (LiftRiskLine), the count of
// the rest between the next two, then the three answers.
inline constexpr char kRiskyBefore[] = "此文件有 ";
inline constexpr char kRiskyAfter[] = " 处抬刀删除后有风险：";
inline constexpr char kRiskyMoreBefore[] = "……另有 ";
inline constexpr char kRiskyMoreAfter[] = " 处";
inline constexpr char kRiskyAnswers[] =
    "保留有风险的：只删除安全的抬刀\n"
    "全部删除：连有风险的抬刀也删除\n"
    "取消：不转换";
// "第 14 行：" before the phrase of the lift's kind.
inline constexpr char kLineBefore[] = "第 ";
inline constexpr char kLineAfter[] = " 行：";
// The question's three buttons: each says what it does.
inline constexpr char kKeepRisky[] = "保留有风险的";
inline constexpr char kRemoveAll[] = "全部删除";
inline constexpr char kCancel[] = "取消";

// The title of the open-file dialog, where the toolkit has none of its own.
inline constexpr char kOpenFileTitle[] = "打开";
inline constexpr char kFilterDescription[] = "NC数控文件 (*.nc)";
inline constexpr char kFilterPattern[] = "*.nc";

// Several files were dropped on the window or named on the command line:
// only the first is browsed.
inline constexpr char kOnlyFirstFile[] = "只打开第一个文件!";

// A file could not be read, created or written: this line, then the file's
// full path and the cause, each on a line of its own.
inline constexpr char kFileErrorHeading[] = "访问文件时出错：";

// The causes of a file error that are not the system's own, and where a
// failure kept a complete file.
inline constexpr char kCauseInUse[] = "文件正在被其他程序使用";
inline constexpr char kCauseChanged[] = "文件已被其他程序修改";
inline constexpr char kCauseCut[] = "文件已被其他程序截短";
inline constexpr char kCauseReadingsDiffer[] = "两次读取的程序不一致";
inline constexpr char kCauseTaken[] = "文件名已被占用";
inline constexpr char kCauseAllNamesTaken[] = "所有备份文件名均已被占用";
inline constexpr char kCauseNoLinks[] = "文件系统不支持硬链接";
inline constexpr char kCauseOutputFailed[] = "输出无法写入";
inline constexpr char kKeptConverted[] = "；转换后的程序保存在 ";
inline constexpr char kKeptProgram[] = "；程序保存在 ";
inline constexpr char kKeptOriginal[] = "；原程序保存在 ";
// An earlier run was stopped while it rewrote a program with several names
// in place; this run put the original back.
inline constexpr char kRecoveryHeading[] = "上次转换在改写文件时被中断：";
inline constexpr char kRecoveryRestored[] = "已恢复原程序";

// The main dialog.
inline constexpr char kDialogTitle[] = "Zarvel";
inline constexpr char kBrowse[] = "浏览……";
inline constexpr char kPathLabel[] = "文件路径：";
inline constexpr char kTempPathLabel[] = "临时文件：";
inline constexpr char kSafeHeightLabel[] = "安全高度：";
inline constexpr char kLiftCountLabel[] = "抬刀次数:";
inline constexpr char kToolParamLabel[] = "刀具参数：";
inline constexpr char kDeleteTemp[] = "删除临时文件";
inline constexpr char kDeleteTool[] = "删除刀具参数";
inline constexpr char kConvert[] = "执行转换";

// The system-menu item that opens the toolpath picture, and its window.
inline constexpr char kPictureMenuItem[] = "查看刀路";
inline constexpr char kPictureCaption[] = "刀路";
inline constexpr char kPictureNoProgram[] = "请先浏览选择文件!";
// The picture's own texts.
inline constexpr char kPictureFromAbove[] = "刀路俯视图（X/Y）";
inline constexpr char kPictureHeights[] = "沿程序的刀具高度（Z）";
inline constexpr char kPictureRemoved[] = "删除的抬刀";
inline constexpr char kPictureKept[] = "保留的有风险抬刀";
inline constexpr char kPictureLine[] = "行";

// The About box.
inline constexpr char kAboutMenuItem[] = "关于 Zarvel(&A)...";
inline constexpr char kAboutCaption[] = "关于 Zarvel";
inline constexpr char kAboutVersion[] = "Zarvel，2.0 版";
// Our own rights notice and contact lines (res/zarvel.rc holds them too).
inline constexpr char kAboutRights[] = "(C) 2026 Zarvel 开发组";
inline constexpr char kAboutContact[] = "反馈：support@zarvel.example";
inline constexpr char kAboutHomepage[] = "主页：zarvel.example";
inline constexpr char kAboutOk[] = "确定";

}  // namespace zarvel::texts
