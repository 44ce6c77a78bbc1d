#pragma once
// Runs zelsession in-process on a registry file of the test's own: ZEL_REGISTRY points at a file
// in a private folder for the test's duration and is put back afterwards.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "cli/Commands.h"
#include "support/TempDir.h"

namespace zeltest {

struct CliOutcome {
    int status;
    std::string out;
    std::string err;
};

class ZelsessionFixture : public ::testing::Test {
  protected:
    TempDir dir;
    std::string registry = dir.file("registry.db");

    void SetUp() override {
        if (const char* old = std::getenv("ZEL_REGISTRY")) saved_ = old;
        use(registry);
    }
    void TearDown() override {
        if (saved_) {
            setenv("ZEL_REGISTRY", saved_->c_str(), 1);
        } else {
            unsetenv("ZEL_REGISTRY");
        }
    }
    // Points zelsession at another registry file.
    void use(const std::string& file) { setenv("ZEL_REGISTRY", file.c_str(), 1); }
    CliOutcome run(const zel::cli::Args& args) {
        std::ostringstream out;
        std::ostringstream err;
        int status = zel::cli::zelsessionMain(args, out, err);
        return {status, out.str(), err.str()};
    }
    // The whole content of a file ("" when it cannot be read).
    static std::string readFile(const std::string& path) { return zeltest::readFile(path); }
    // Writes a file into the test's folder and gives its path.
    std::string write(const std::string& name, const std::string& text) {
        std::ofstream(dir.file(name), std::ios::binary) << text;
        return dir.file(name);
    }

  private:
    std::optional<std::string> saved_;
};

}  // namespace zeltest
