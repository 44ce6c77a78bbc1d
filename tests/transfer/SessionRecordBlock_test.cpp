/*
 * Checks the binary record block that carries a copied session, in both directions: built from a
 * registry key, and parsed and pasted into another. The round trip must give back the values and
 * their types, with text passing through Windows-1252 on the way. A malformed block must be
 * rejected as a whole, with one error message and nothing written to the target key. Expected
 * blocks are put together by hand from little-endian numbers and raw bytes.
 */
#include "transfer/SessionRecordBlock.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/ScriptedUiServices.h"
#include "support/RegistryOrder.h"
#include "support/TempDir.h"
#include "transfer/RegistryExport.h"

using namespace zel;
using zel::reg::Hive;
using zel::reg::RegKey;

namespace {

class SessionRecordBlockTest : public ::testing::Test {
  protected:
    zeltest::TempDir dir;
    std::shared_ptr<Hive> hive = Hive::open(dir.hive("registry.db"));
    // The paste calls do not take this object, yet their error messages are read from its messages
    // list.
    zeltest::ScriptedUiServices ui;
    const std::string source = sessionKeyPath("QMV", "3.1.0", "Prod");
    const std::string target = sessionKeyPath("QMV", "3.1.0", "New Session #1");
};

// Lowest byte first, as the block stores its numbers: 0x80000000 becomes 0, 0, 0, 0x80.
std::vector<uint8_t> u32(uint32_t v) {
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

std::vector<uint8_t> cat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace

TEST_F(SessionRecordBlockTest, PasteRecreatesTheCopiedValues) {
    auto k = RegKey::create(hive, source);
    k.setString("Host_IP_Addr", "10.0.0.1");
    k.setString("User", "SUPER.SUPER");
    k.setDword("TcpIp_Port", 1024);
    k.setExpandString("Sound", "%WINDIR%\\ding.wav");
    k.setBinary("TZI", std::vector<uint8_t>(172, 7));
    k.setMultiString("Multi", {"a", "b"});
    k.setString("Empty", "");
    k.setValue("Nul", reg::regSz, {'a', 0, 'b'});  // a zero character inside the text stays
    auto acls = k.createSubkey("DefaultACLs");
    acls.setString("SUPER.SUPER", "G-RWEP");

    for (bool logon : {false, true}) {
        // The second pass needs an empty target, or values left from the first would hide a record
        // that the paste failed to write.
        hive->deleteTree(target);
        auto block = buildSessionRecordBlock(hive, logon, source);
        auto fresh = RegKey::create(hive, target);
        ASSERT_TRUE(pasteSessionRecordBlock(fresh, block.data(), block.size()));
        std::vector<reg::RegValue> expected = k.values();
        expected.erase(std::remove_if(expected.begin(), expected.end(),
                                      [&](const reg::RegValue& v) {
                                          return !logon && v.name == "User";
                                      }),
                       expected.end());
        // The loop below pairs the two lists by index, so both go through the same ordering step
        // first. The size check before it keeps the index inside both lists.
        const auto byName = [](const reg::RegValue& v) { return v.name; };
        expected = zeltest::inComparableOrder(*hive, expected, byName);
        auto pasted = zeltest::inComparableOrder(*hive, fresh.values(), byName);
        ASSERT_EQ(pasted.size(), expected.size());
        for (size_t i = 0; i < pasted.size(); ++i) {
            EXPECT_EQ(pasted[i].name, expected[i].name);
            EXPECT_EQ(pasted[i].type, expected[i].type);
            EXPECT_EQ(pasted[i].data, expected[i].data) << pasted[i].name;
        }
        auto pastedAcls = fresh.openSubkey("DefaultACLs");
        ASSERT_TRUE(pastedAcls);
        EXPECT_EQ(pastedAcls->value("SUPER.SUPER")->text(), "G-RWEP");
    }
    EXPECT_TRUE(ui.messages.empty());

    // No ACL records: no DefaultACLs key.
    hive->deleteTree(target);
    auto fresh = RegKey::create(hive, target);
    // One session value and no ACL values: name A, type 1 (REG_SZ), and two data bytes, x with its
    // terminator, followed by the closing zero of the record.
    auto block = cat({u32(1), u32(0), u32(1), {'A', 0}, u32(1), u32(2), {'x', 0, 0}});
    ASSERT_TRUE(pasteSessionRecordBlock(fresh, block.data(), block.size()));
    EXPECT_EQ(fresh.value("A")->text(), "x");
    EXPECT_FALSE(fresh.openSubkey("DefaultACLs"));
}

TEST_F(SessionRecordBlockTest, MalformedBlocksWriteNothingAndAreReported) {
    // One session value and one ACL value, 42 bytes in all. The counts are at offsets 0 and 4, the
    // first name length at 8, the name at 12 and the zero after it at 13.
    const auto good = cat({u32(1),
                           u32(1),
                           u32(1),
                           {'A', 0},
                           u32(1),
                           u32(2),
                           {'x', 0, 0},
                           u32(1),
                           {'B', 0},
                           u32(1),
                           u32(2),
                           {'y', 0, 0}});
    struct Case {
        const char* what;
        std::vector<uint8_t> block;
    };
    auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + n); };
    // Overwrites bytes in a copy without changing its length, so at plus the number of new bytes
    // must not exceed the size of good.
    auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
        auto b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + at);
        return b;
    };
    // The two counts of 0x80000000 add up to zero in 32 bits, so a parser that summed them that
    // way would see no records and accept the block. An ACL count of 2 asks for a record after the
    // end of the data.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"counts cut", cut(6)},
        {"second record missing", cut(23)},
        {"cut inside data", cut(good.size() - 2)},
        {"cut before last separator", cut(good.size() - 1)},
        {"session count too large", patched(0, u32(0xFFFFFFFF))},
        {"acl count too large", patched(4, u32(2))},
        {"counts that overflow", cat({u32(0x80000000), u32(0x80000000), good})},
        {"name length past the end", patched(8, u32(0x7FFFFFF0))},
        {"data length past the end", patched(19, u32(0xFFFFFFFF))},
        {"name separator not zero", patched(13, {'!'})},
        {"data separator not zero", patched(25, {'!'})},
    };
    // All cases share this key, so it must still be empty after each of them.
    auto fresh = RegKey::create(hive, target);
    for (const auto& c : cases) {
        ui.messages.clear();
        // The parser reports a bad block by throwing; the paste turns the same failure into a
        // false result and a message.
        EXPECT_THROW(parseSessionRecordBlock(c.block.data(), c.block.size()), RecordBlockError)
            << c.what;
        EXPECT_FALSE(pasteSessionRecordBlock(fresh, c.block.data(), c.block.size())) << c.what;
        ASSERT_EQ(ui.messages.size(), 1u) << c.what;
        EXPECT_EQ(ui.messages[0].text.rfind("Session Paste Error:\r\n", 0), 0u);
        EXPECT_EQ(ui.messages[0].icon, MsgIcon::error);
        EXPECT_TRUE(fresh.values().empty()) << c.what;
        EXPECT_FALSE(fresh.openSubkey("DefaultACLs")) << c.what;
    }
    // Trailing bytes after the last record (a rounded-up clipboard block) are ignored.
    auto padded = good;
    padded.resize(good.size() + 16, 0);
    auto records = parseSessionRecordBlock(padded.data(), padded.size());
    EXPECT_EQ(records.sessionValues.size(), 1u);
    EXPECT_EQ(records.aclValues.size(), 1u);
    // The data length in the block is 2, but the parsed value holds one byte because the
    // terminator is taken off.
    EXPECT_EQ(records.aclValues[0].data, (std::vector<uint8_t>{'y'}));
}

// Client applications read the block in the ANSI code page, counting single bytes: "Café" is
// four bytes, and a character the code page lacks becomes "?" as in the registry text.
TEST_F(SessionRecordBlockTest, TextIsWindows1252CountedInBytes) {
    auto k = RegKey::create(hive, source);
    k.setString("Comment_Remarks", "Caf\xC3\xA9");
    k.setMultiString("Syst\xC3\xA8mes", {"\\CAF\xC3\x89", "\xD0\x96"});
    // Names in creation order are also in name order, the order Wine lists values in.
    k.setBinary("ZRaw", {0xC3, 0xA9});  // not text: copied as stored
    k.createSubkey("DefaultACLs").setString("Caf\xC3\xA9.Mgr", "G-RWEP");

    const auto block = buildSessionRecordBlock(hive, true, source);
    // Lengths count code page bytes: Café is 4 plus its terminator, although UTF-8 needs 5 for the
    // text alone. The multi-string is 5 + 1 for the first entry, 1 + 1 for the question mark and 1
    // for the final zero, which makes 9; the tenth byte closes the record.
    const auto expected =
        cat({u32(3),
             u32(1),
             // "Comment_Remarks" = "Café" (REG_SZ with its terminating zero)
             u32(15),
             {'C', 'o', 'm', 'm', 'e', 'n', 't', '_', 'R', 'e', 'm', 'a', 'r', 'k', 's', 0},
             u32(1),
             u32(5),
             {'C', 'a', 'f', 0xE9, 0, 0},
             // "Systèmes" = "\CAFÉ", "?" (REG_MULTI_SZ)
             u32(8),
             {'S', 'y', 's', 't', 0xE8, 'm', 'e', 's', 0},
             u32(7),
             u32(9),
             {'\\', 'C', 'A', 'F', 0xC9, 0, '?', 0, 0, 0},
             // "ZRaw" (REG_BINARY)
             u32(4),
             {'Z', 'R', 'a', 'w', 0},
             u32(3),
             u32(2),
             {0xC3, 0xA9, 0},
             // ACL user id "Café.Mgr" = "G-RWEP"
             u32(8),
             {'C', 'a', 'f', 0xE9, '.', 'M', 'g', 'r', 0},
             u32(1),
             u32(7),
             {'G', '-', 'R', 'W', 'E', 'P', 0, 0}});
    EXPECT_EQ(block, expected);

    // Paste reads the code page back into the registry's text.
    auto fresh = RegKey::create(hive, target);
    ASSERT_TRUE(pasteSessionRecordBlock(fresh, block.data(), block.size()));
    EXPECT_EQ(fresh.value("Comment_Remarks")->text(), "Caf\xC3\xA9");
    // É is two UTF-8 bytes again, but the question mark stays: the character it replaced is lost
    // in the block.
    EXPECT_EQ(fresh.value("Syst\xC3\xA8mes")->data,
              (std::vector<uint8_t>{'\\', 'C', 'A', 'F', 0xC3, 0x89, 0, '?', 0, 0}));
    EXPECT_EQ(fresh.value("ZRaw")->data, (std::vector<uint8_t>{0xC3, 0xA9}));
    EXPECT_EQ(fresh.openSubkey("DefaultACLs")->value("Caf\xC3\xA9.Mgr")->text(), "G-RWEP");

    // What the text form of the same object writes for a character outside the code page.
    k.setString("Comment_Remarks", "\xD0\xA1\xD0\xB5\xD1\x81");
    const auto cyrillic = buildSessionRecordBlock(hive, true, source);
    // Three Cyrillic letters take six bytes in UTF-8 but give three question marks, one per
    // character, followed by the terminator.
    const std::vector<uint8_t> qqq = {'?', '?', '?', 0};
    EXPECT_NE(std::search(cyrillic.begin(), cyrillic.end(), qqq.begin(), qqq.end()),
              cyrillic.end());
    EXPECT_NE(buildSessionText(hive, true, source, true).find("\"Comment_Remarks\"=\"???\""),
              std::string::npos);
}
