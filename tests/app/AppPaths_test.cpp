#include "app/AppPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/TempDir.h"

namespace {

using zel::FindOwnFile;
using zel::OwnFileKind;

// A program in bin/ finds its own files beside it (a build tree) before the installed places.
TEST(AppPaths, OwnFilesLieBesideTheProgramOrInItsInstalledFolders) {
    struct Case {
        const char* present;  // relative to the tree; nullptr: nowhere
        OwnFileKind kind;
        const char* found;  // relative to the tree
    };
    const Case cases[] = {
        {"bin/zelimg.dll", OwnFileKind::data, "bin/zelimg.dll"},
        {"share/zel-session-manager/zelimg.dll", OwnFileKind::data,
         "bin/../share/zel-session-manager/zelimg.dll"},
        {"lib/zel-session-manager/zelimg.dll", OwnFileKind::module,
         "bin/../lib/zel-session-manager/zelimg.dll"},
        {"lib/zel-session-manager/zelimg.dll", OwnFileKind::data, "bin/zelimg.dll"},
        {nullptr, OwnFileKind::module, "bin/zelimg.dll"},
    };
    for (const Case& c : cases) {
        zeltest::TempDir tree;
        std::filesystem::create_directories(tree.path() / "bin");
        if (c.present) {
            std::filesystem::create_directories((tree.path() / c.present).parent_path());
            std::ofstream(tree.path() / c.present) << "x";
        }
        EXPECT_EQ(FindOwnFile(tree.file("bin"), c.kind, "zelimg.dll"), tree.file(c.found))
            << (c.present ? c.present : "none");
    }
}

}  // namespace
