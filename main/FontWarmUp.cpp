// Reading the font configuration (a few dozen XML files and the font caches) is the largest single
// piece of work before the first window, and Qt does it on the window's thread when the first
// widget measures text. Nothing of it depends on the rest of the start, so it runs on the second
// core while the registry is opened and the window is built. fontconfig installs its
// configuration with an atomic exchange, so a racing reader in Qt is safe.
#include "main/FontWarmUp.h"

#include <fontconfig/fontconfig.h>

namespace zel {

FontConfigurationWarmUp::FontConfigurationWarmUp() : worker_([] { (void)FcInit(); }) {}

FontConfigurationWarmUp::~FontConfigurationWarmUp() {
    if (worker_.joinable()) worker_.join();
}

}  // namespace zel
