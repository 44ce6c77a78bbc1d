// Reading the font configuration (a few dozen XML files and the font caches) is the largest single
// piece of work before the first window, and Qt does it on the window's thread when the first
// widget measures text. Nothing of it depends on the rest of the start, so it runs on the second
// core while the toolkit starts and the registry and image library are opened; the window waits
// for it only before it builds its first widget.
#include "main/FontConfigurationWarmUp.h"

#include <fontconfig/fontconfig.h>

namespace zel {

FontConfigurationWarmUp::FontConfigurationWarmUp() : worker_([] { (void)FcInit(); }) {}

FontConfigurationWarmUp::~FontConfigurationWarmUp() {
    finish();
}

void FontConfigurationWarmUp::finish() {
    if (worker_.joinable()) worker_.join();
}

}  // namespace zel
