#include <iostream>
#include <string>
#include <vector>

#include "cleanup_on_signal.h"
#include "cli_main.h"

#ifdef _WIN32
#include <windows.h>

#include "win32_text.h"

int wmain(int argc, wchar_t** argv) {
  ::SetConsoleOutputCP(CP_UTF8);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(zarvel::win32::Narrow(argv[i]));
  zarvel::LocalFileSystem local;
  zarvel::cli::CleanupOnSignal fs(local);
  return zarvel::cli::RunCli(fs, args, std::cout, std::cerr);
}
#else
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  zarvel::cli::InstallSignalCleanup();
  zarvel::LocalFileSystem local;
  zarvel::cli::CleanupOnSignal fs(local);
  return zarvel::cli::RunCli(fs, args, std::cout, std::cerr);
}
#endif
