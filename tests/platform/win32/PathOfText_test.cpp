/*
 * Takes folder names in three scripts from UTF-8 text to a path and back, compares the wide form
 * with a known one, then creates, fills and removes a folder of each name below a temporary
 * folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/fs/FileSystem.h"
#include "support/TempDir.h"

namespace {

struct Case {
    const char* utf8;
    const wchar_t* utf16;
};

const Case kCases[] = {
    {"Données", L"Données"},
    {"данные сессий", L"данные сессий"},
    {"東京サーバー", L"東京サーバー"},
};

// A folder of letters outside the ANSI code page is found and removed through std::filesystem.
TEST(PathOfText, NamesFoldersOfAnyLetters) {
    zeltest::TempDir dir;
    for (const Case& c : kCases) {
        const std::string folder =
            zel::platform::textOfPath(dir.path() / zel::platform::pathOfText(c.utf8));
        EXPECT_EQ(zel::platform::pathOfText(c.utf8).wstring(), c.utf16);
        EXPECT_EQ(zel::platform::textOfPath(zel::platform::pathOfText(folder)), folder);
        ASSERT_TRUE(zel::platform::createPrivateFolder(folder)) << c.utf8;
        // With a file inside, remove_all has to empty the folder before removing it.
        zel::platform::replaceFile(folder + "\\inside.txt", "x", zel::platform::FileAccess::shared);
        std::error_code ec;
        EXPECT_TRUE(std::filesystem::is_directory(zel::platform::pathOfText(folder), ec)) << c.utf8;
        // This overload reports failure through ec instead of throwing, so the check below can
        // name the case.
        std::filesystem::remove_all(zel::platform::pathOfText(folder), ec);
        EXPECT_FALSE(ec) << c.utf8 << ": " << ec.message();
        EXPECT_FALSE(std::filesystem::exists(zel::platform::pathOfText(folder), ec)) << c.utf8;
    }
}

}  // namespace
