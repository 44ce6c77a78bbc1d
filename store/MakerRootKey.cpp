// Defined once here rather than as an inline constant in the header: the export, the import, the
// catalog and the explorer all name this key, and one definition keeps them from drifting.
#include "store/MakerRootKey.h"

namespace zel {

constexpr std::string_view kMakerRootKey = "\\Software\\Veltrane Systems Inc.";

}  // namespace zel
