#include "cjk_font.h"

#include <fontconfig/fontconfig.h>

#include <string>

namespace zarvel {

bool PreferCjkFont() {
  // Loaded after the system's rules, so it runs after them: Micro Hei goes
  // in just before Zen Hei, bound as Zen Hei is.
  const std::string rule = std::string(
                               "<?xml version=\"1.0\"?><fontconfig><match target=\"pattern\">"
                               "<test name=\"family\"><string>WenQuanYi Zen Hei</string></test>"
                               "<edit name=\"family\" mode=\"prepend\" binding=\"same\"><string>") +
                           kCjkFont + "</string></edit></match></fontconfig>";
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (config == nullptr) return false;
  const bool loaded =
      FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(rule.c_str()),
                                     FcTrue) == FcTrue &&
      FcConfigSetCurrent(config) == FcTrue;
  FcConfigDestroy(config);  // the current configuration holds its own reference
  return loaded;
}

}  // namespace zarvel
