/*
 * Builds the texts the dialog program shows for its command line: the complaint about an unknown
 * option, the help and the version. Each function returns a finished string for the caller to
 * write, its sentences looked up by their English text, so changing a sentence here also changes
 * its catalogue key. StartDialogWords must run first for the user's language to apply.
 */
#include "dialog_usage_words.h"

#include "cli_words.h"

namespace zarvel {

void StartDialogWords() {
  cli::StartWords();
}

std::string DialogUnknownOption(const std::string& arg) {
  return "zarvel: " + cli::WordsWith("unrecognised option '%s'", {arg}) + "\n" +
         cli::WordsWith("Run '%s --help' for the options.\n", {"zarvel"});
}

std::string DialogHelpText() {
  std::string out = cli::WordsWith("Usage: %s [OPTION]... [FILE]\n", {"zarvel"});
  out += cli::Words(
      "Open the dialog that removes the tool lifts from an NC program; a FILE\n"
      "named here is browsed at once (of several, the first).\n");
  out += '\n';
  // The option column stays outside the looked-up text, so a translation cannot alter the option
  // names or their alignment.
  out += std::string("  -h, --help        ") + cli::Words("show this help and exit") + "\n";
  out += std::string("  -V, --version     ") + cli::Words("show the version and exit") + "\n";
  out += std::string("  --                ") +
         cli::Words("take every argument after it as a FILE") + "\n";
  out += '\n';
  out += cli::Words("zarvel-cli does the same for scripts and checks the lifts first.\n");
  out += cli::Words("Full documentation: man zarvel\n");
  return out;
}

std::string DialogVersionText(const std::string& version) {
  std::string out = "zarvel (Zarvel) " + version + "\n";
  out += cli::Words("Copyright (C) 2026 Zarvel developers\n");
  out += cli::Words(
      "License MIT: <https://opensource.org/licenses/MIT>.\n"
      "This is free software: you are free to change and redistribute it.\n"
      "There is NO WARRANTY, to the extent permitted by law.\n");
  return out;
}

}  // namespace zarvel
