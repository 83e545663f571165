/*
 * Separate Windows and other entry points each collect the arguments without the program name,
 * wrap the local file system in a CleanupOnSignal and return RunCli's result as the exit code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "cleanup_on_signal.h"
#include "cli_main.h"
#include "cli_words.h"
#include "config_folder.h"
#include "machine_profile_file.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "win32_text.h"

int wmain(int argc, wchar_t** argv) {
  ::SetConsoleOutputCP(CP_UTF8);
  zarvel::cli::StartWords();
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(zarvel::win32::Narrow(argv[i]));
  zarvel::LocalFileSystem local;
  zarvel::cli::CleanupOnSignal fs(local);
  // Standard output translates LF to CR LF, but for a diff.
  const auto outputAsBytes = [] {
    // What is buffered so far must leave in text mode; flushed after the switch, it would miss its
    // CR LF.
    std::cout.flush();
    ::_setmode(::_fileno(stdout), _O_BINARY);
  };
  return zarvel::cli::RunCli(fs, args, std::cout, std::cerr, outputAsBytes,
                             zarvel::UserConfigFile(zarvel::kMachineProfileName));
}
#else
int main(int argc, char** argv) {
  zarvel::cli::StartWords();
  std::vector<std::string> args(argv + 1, argv + argc);
  zarvel::LocalFileSystem local;
  zarvel::cli::CleanupOnSignal fs(local);
  // Set up before RunCli starts, and given the file system under the wrapper, which lives until
  // main returns.
  zarvel::cli::InstallSignalCleanup(local);
  return zarvel::cli::RunCli(fs, args, std::cout, std::cerr, {},
                             zarvel::UserConfigFile(zarvel::kMachineProfileName));
}
#endif
