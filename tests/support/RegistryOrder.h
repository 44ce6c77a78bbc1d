#pragma once
// Values in the order a test can rely on: the hive file lists them in creation order, the
// Windows registry in its own (Wine: by name). Tests of the order compare by name there.
#include <algorithm>
#include <vector>

#include "platform/registry/Registry.h"

namespace zeltest {

template <class T, class NameOf>
std::vector<T> inComparableOrder(const zel::reg::Hive& hive, std::vector<T> items, NameOf nameOf) {
    if (hive.isWindowsRegistry())
        std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) {
            return zel::reg::foldName(nameOf(a)) < zel::reg::foldName(nameOf(b));
        });
    return items;
}

inline std::vector<std::string> inComparableOrder(const zel::reg::Hive& hive,
                                                  std::vector<std::string> names) {
    return inComparableOrder(hive, std::move(names), [](const std::string& n) { return n; });
}

}  // namespace zeltest
