#pragma once
// The explorer benchmarks' registry: hives in the benchmark's temporary folder (QtBenchSetup)
// holding QMV 3.1.0 with N sessions of 20 values each (the four list columns, a user and fifteen
// more values of the session value table), "Session 0" current.
#include <string>

#include "QtBenchSetup.h"
#include "bench/SessionHive.h"
#include "platform/registry/Registry.h"

namespace zelbench {

inline std::string hivePath(int sessions) {
    return (folder() / ("registry-" + std::to_string(sessions) + ".db")).string();
}

inline void buildHive(int count) { buildSessionHive(hivePath(count), count); }

inline void useHive(int sessions) {
    zel::reg::Hive::setCurrent(zel::reg::Hive::open(hivePath(sessions)));
}

}  // namespace zelbench
