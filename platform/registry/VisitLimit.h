#pragma once
// The limit of RegKey::visitSubkeys, shared by the registry backends.
#include <cstddef>

namespace zel::reg {

inline constexpr size_t kMostVisitedNames = 8;

// Raises std::invalid_argument when a visit asks for more than kMostVisitedNames names.
void checkVisitedNames(size_t count);

}  // namespace zel::reg
