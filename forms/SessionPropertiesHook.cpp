// A plain global: set once at start-up (or by a test), read on the GUI thread only.
#include "forms/SessionPropertiesHook.h"

namespace zel {

namespace {
TOpenSessionProperties& opener() {
    static TOpenSessionProperties fn;
    return fn;
}
}  // namespace

void SetOpenSessionProperties(TOpenSessionProperties fn) {
    opener() = std::move(fn);
}

const TOpenSessionProperties& OpenSessionProperties() {
    return opener();
}

}  // namespace zel
