// String values that a quoted line of registry text cannot carry (zero characters, a missing or
// an extra terminator, bytes that are not well-formed UTF-8, which the Windows registry holds as
// unpaired surrogates) come back from a backup and restore byte for byte, while an ordinary
// string keeps its quoted line. Runs on both registry backends.
#include <gtest/gtest.h>

#include "support/TempDir.h"
#include "transfer/RegFileImport.h"
#include "transfer/RegistryBackup.h"

namespace {

using zel::reg::Hive;
using zel::reg::RegKey;
namespace reg = zel::reg;

const std::string kVersion = "\\Software\\Veltrane Systems Inc.\\QMV\\3.1.0";
const std::string kSession = kVersion + "\\Sessions\\Odd";

TEST(StringBackup, EveryStringComesBackByteForByte) {
    using namespace std::string_literals;
    const struct {
        const char* what;
        uint32_t type;
        std::string data;
    } cases[] = {
        {"zero character inside", reg::regSz, "a\0b"s},
        {"two terminators", reg::regSz, "ab\0"s},
        {"only a zero", reg::regSz, "\0"s},
        {"byte not UTF-8 (lone surrogate)", reg::regSz, "caf\xE9"s},
        {"encoded surrogate", reg::regSz, "x\xED\xA0\x80y"s},
        {"cut sequence at the end", reg::regSz, "\xE2\x82"s},
        {"expand, zero inside", reg::regExpandSz, "%A%\0b"s},
        {"expand, not UTF-8", reg::regExpandSz, "%A%\xFF"s},
        {"multi without its final zero", reg::regMultiSz, "a\0b\0"s},
        {"multi, not UTF-8", reg::regMultiSz, "\xC0\xAF\0\0"s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zeltest::TempDir dir;
        auto hive = Hive::open(dir.hive("hive.db"));
        const std::vector<uint8_t> data(c.data.begin(), c.data.end());
        RegKey::create(hive, kSession).setValue("V", c.type, data);
        const auto stored = RegKey::open(hive, kSession)->value("V");
        ASSERT_TRUE(stored);
        ASSERT_EQ(stored->data, data) << "the hive keeps the bytes";

        const auto backup = zel::buildBackupText(hive, kVersion);
        ASSERT_TRUE(backup);
        EXPECT_EQ(zel::buildBackupTextUtf8(hive, kVersion)->find("\"V\"=\""), std::string::npos)
            << "no quoted line";
        auto restored = Hive::open(dir.hive("restored.db"));
        zel::importRegFile(restored, *backup, false);
        const auto back = RegKey::open(restored, kSession)->value("V");
        ASSERT_TRUE(back);
        EXPECT_EQ(back->type, c.type);
        EXPECT_EQ(back->data, data);
        EXPECT_TRUE(zel::importRegFile(hive, *backup, true).empty()) << "nothing to change";
    }
}

TEST(StringBackup, OrdinaryTextKeepsItsQuotedLine) {
    zeltest::TempDir dir;
    auto hive = Hive::open(dir.hive("hive.db"));
    RegKey::create(hive, kSession).setString("V", "Caf\xC3\xA9 \xE6\x9D\xB1 \"q\" C:\\d");
    const auto text = zel::buildBackupTextUtf8(hive, kVersion);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("\"V\"=\"Caf\xC3\xA9 \xE6\x9D\xB1 \\\"q\\\" C:\\\\d\"\r\n"),
              std::string::npos)
        << *text;
}

}  // namespace
