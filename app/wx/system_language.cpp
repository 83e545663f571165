/*
 * Selects the user's default locale first, then installs a translations object and loads
 * wxWidgets' catalogue into it.
 */
#include "system_language.h"

#include <wx/translation.h>
#include <wx/uilocale.h>

namespace zarvel {

void UseSystemLanguage() {
  wxUILocale::UseDefault();
  auto* translations = new wxTranslations;
  wxTranslations::Set(translations);  // takes ownership
  translations->AddStdCatalog();
}

}  // namespace zarvel
