#pragma once

namespace zarvel {

// Sets the process to the user's locale and loads wxWidgets' own
// translations, so that what the system and the toolkits say (stock buttons
// of message boxes, GTK's file chooser, the causes of file errors) comes in
// the user's language. The program's own texts are Chinese in any locale.
void UseSystemLanguage();

}  // namespace zarvel
