#pragma once

// What the dialog program says on a terminal, in the user's language
// (zarvel-cli's catalogue): its --help and --version.

#include <string>

namespace zarvel {

// Takes the user's locale for these words (cli::StartWords).
void StartDialogWords();

// The lines for an argument that is no option of zarvel's.
std::string DialogUnknownOption(const std::string& arg);

// zarvel --help.
std::string DialogHelpText();

// zarvel --version, for `version` ("2.0.0.1").
std::string DialogVersionText(const std::string& version);

}  // namespace zarvel
