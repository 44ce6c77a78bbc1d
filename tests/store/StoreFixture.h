#pragma once
// A hive on a file in a private temporary folder, for the settings-store tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/registry/Registry.h"
#include "support/TempDir.h"

namespace zeltest {

class StoreTest : public ::testing::Test {
  protected:
    TempDir dir;
    std::shared_ptr<zel::reg::Hive> hive = zel::reg::Hive::open(dir.hive("hive.db"));

    // The stored value, which must exist.
    zel::reg::RegValue stored(const std::string& key, const std::string& name) {
        auto k = zel::reg::RegKey::open(hive, key);
        EXPECT_TRUE(k) << key;
        if (!k) return {};
        auto v = k->value(name);
        EXPECT_TRUE(v) << key << " " << name;
        return v ? *v : zel::reg::RegValue{};
    }
};

}  // namespace zeltest
