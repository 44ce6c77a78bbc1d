#include "support/TestProcess.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/fs/FileSystem.h"

namespace zeltest {

namespace {

std::string registry;

// Every test starts with ZEL_REGISTRY on the run's own file, whatever the one before left.
class RegistryGuard final : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        zel::platform::setEnvironmentVariable("ZEL_REGISTRY", registry);
    }
};

}  // namespace

TestProcess::TestProcess() : ui_(std::make_unique<ScriptedUiServices>()) {
    // The history files of the Windows registry's hives go into the run's folder too.
    zel::platform::setEnvironmentVariable("LOCALAPPDATA", dir_.path().string());
    registry = dir_.hive("registry.db");
    zel::platform::setEnvironmentVariable("ZEL_REGISTRY", registry);
    ::testing::UnitTest::GetInstance()->listeners().Append(new RegistryGuard);
}

TestProcess::~TestProcess() {
    ui_.reset();
    zel::platform::setEnvironmentVariable("ZEL_REGISTRY", "");
}

std::string TestProcess::registryFile() {
    return registry;
}

}  // namespace zeltest
