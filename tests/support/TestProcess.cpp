#include "support/TestProcess.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

namespace zeltest {

namespace {

std::string registry;

// Every test starts with ZEL_REGISTRY on the run's own file, whatever the one before left.
class RegistryGuard final : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        setenv("ZEL_REGISTRY", registry.c_str(), 1);
    }
};

}  // namespace

TestProcess::TestProcess() : ui_(std::make_unique<ScriptedUiServices>()) {
    registry = dir_.file("registry.db");
    setenv("ZEL_REGISTRY", registry.c_str(), 1);
    ::testing::UnitTest::GetInstance()->listeners().Append(new RegistryGuard);
}

TestProcess::~TestProcess() {
    ui_.reset();
    unsetenv("ZEL_REGISTRY");
}

std::string TestProcess::registryFile() {
    return registry;
}

}  // namespace zeltest
