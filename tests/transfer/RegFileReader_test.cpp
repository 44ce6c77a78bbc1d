#include "transfer/RegFileReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/registry/Registry.h"

namespace {

using Kind = zel::RegFileOperation::Kind;

const std::string kKey = "HKEY_CURRENT_USER\\Software\\Veltrane Systems Inc.\\QMV\\3.1.0";

std::vector<uint8_t> bytes(std::string_view s) {
    return {s.begin(), s.end()};
}

// UTF-16LE with byte-order mark, as Windows and Wine write version 5.00 files.
std::string utf16File(std::u16string_view text) {
    std::string out = "\xFF\xFE";
    for (char16_t c : text) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

TEST(RegFileReader, ReadsEveryKindOfLine) {
    const std::string text =
        "REGEDIT4\r\n"
        "\r\n"
        "; a comment\r\n"
        "[" +
        kKey +
        "\\Sessions\\Prod]\r\n"
        "\"Comment_Remarks\"=\"Test \\\"A\\\" system\"\r\n"
        "\"Snd CI Play\"=\"C:\\\\Sounds\\\\1-01-Horn.wav\"\r\n"
        "  \"TcpIp_Port\" = dword:00000400\r\n"
        "\"Max\"=DWORD:FFFFFFFF\r\n"
        "@=\"default\"\r\n"
        "\"Blob\"=hex:00,ff,\\\r\n"
        "    1a,\\\r\n"
        "    2b\r\n"
        "\"Expand\"=hex(2):25,50,41,54,48,25,00\r\n"
        "\"Multi\"=hex(7):61,00,62,63,00,00\r\n"
        "\"Q\"=hex(b):01,00,00,00,00,00,00,00\r\n"
        "\"Empty\"=hex:\r\n"
        "\"Old\"=-\r\n"
        "@=-\r\n"
        "\r\n"
        "[-" +
        kKey + "\\Sessions\\Gone]\r\n";
    zel::RegFile file = zel::parseRegFile(text);
    EXPECT_EQ(file.format, zel::RegFileFormat::regedit4);
    const auto& ops = file.operations;
    ASSERT_EQ(ops.size(), 14u);
    EXPECT_EQ(ops[0].kind, Kind::createKey);
    EXPECT_EQ(ops[0].key(), kKey + "\\Sessions\\Prod");
    EXPECT_EQ(ops[0].line, 4);
    EXPECT_EQ(ops[1].valueName, "Comment_Remarks");
    EXPECT_EQ(ops[1].data, bytes("Test \"A\" system"));
    EXPECT_EQ(ops[1].type, zel::reg::regSz);
    EXPECT_EQ(ops[2].data, bytes("C:\\Sounds\\1-01-Horn.wav"));
    EXPECT_EQ(ops[3].type, zel::reg::regDword);
    EXPECT_EQ(ops[3].data, (std::vector<uint8_t>{0x00, 0x04, 0, 0}));
    EXPECT_EQ(ops[4].data, (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(ops[5].valueName, "");
    EXPECT_EQ(ops[5].data, bytes("default"));
    EXPECT_EQ(ops[6].type, zel::reg::regBinary);
    EXPECT_EQ(ops[6].data, (std::vector<uint8_t>{0x00, 0xFF, 0x1A, 0x2B}));
    EXPECT_EQ(ops[6].line, 10);
    EXPECT_EQ(ops[7].type, zel::reg::regExpandSz);
    EXPECT_EQ(ops[7].data, bytes("%PATH%"));  // the terminator is dropped
    EXPECT_EQ(ops[7].line, 13);
    EXPECT_EQ(ops[8].data, bytes(std::string_view("a\0bc\0\0", 6)));
    EXPECT_EQ(ops[9].type, zel::reg::regQword);
    EXPECT_EQ(ops[9].data.size(), 8u);
    EXPECT_TRUE(ops[10].data.empty());
    EXPECT_EQ(ops[11].kind, Kind::deleteValue);
    EXPECT_EQ(ops[11].valueName, "Old");
    EXPECT_EQ(ops[12].kind, Kind::deleteValue);
    EXPECT_EQ(ops[12].valueName, "");
    EXPECT_EQ(ops[13].kind, Kind::deleteKey);
    EXPECT_EQ(ops[13].line, 20);
}

TEST(RegFileReader, Encodings) {
    // REGEDIT4 is Windows-1252: 0xFC is u-umlaut, 0x80 the euro sign.
    auto ansi = zel::parseRegFile("REGEDIT4\n[" + kKey +
                                  "]\n\"Z\xFCrich\"=\"\x80 5\"\n"
                                  "\"Hex\"=hex(1):5a,fc,72,00\n");
    EXPECT_EQ(ansi.operations[1].valueName, "Z\xC3\xBCrich");
    EXPECT_EQ(ansi.operations[1].data, bytes("\xE2\x82\xAC 5"));
    EXPECT_EQ(ansi.operations[2].data, bytes("Z\xC3\xBCr"));

    // Version 5.00 in UTF-16LE: text and hex(n) text are UTF-16.
    std::u16string text =
        u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER"
        u"\\Software\\Veltrane Systems Inc.\\QMV]\r\n\"Z\u00fcrich\"=\"\u20ac\"\r\n"
        u"\"Hex\"=hex(2):5a,00,fc,00,00,00\r\n";
    auto wide = zel::parseRegFile(utf16File(text));
    EXPECT_EQ(wide.format, zel::RegFileFormat::version5);
    ASSERT_EQ(wide.operations.size(), 3u);
    EXPECT_EQ(wide.operations[1].valueName, "Z\xC3\xBCrich");
    EXPECT_EQ(wide.operations[1].data, bytes("\xE2\x82\xAC"));
    EXPECT_EQ(wide.operations[2].data, bytes("Z\xC3\xBC"));

    // Version 5.00 as UTF-8, with or without a byte-order mark; LF or CR line ends.
    for (std::string head : {"", "\xEF\xBB\xBF"}) {
        auto utf8 = zel::parseRegFile(head + "Windows Registry Editor Version 5.00\r[" + kKey +
                                      "]\r\"Z\xC3\xBCrich\"=\"x\"\r");
        ASSERT_EQ(utf8.operations.size(), 2u);
        EXPECT_EQ(utf8.operations[1].valueName, "Z\xC3\xBCrich");
        EXPECT_EQ(utf8.operations[1].line, 3);
    }
}

// A bad value in a mailed file is reported by its line and name; its data never reaches the
// message, so a password or text crafted for a terminal cannot be echoed.
TEST(RegFileReader, BadValueDataIsNamedNeverQuoted) {
    const std::string head = "REGEDIT4\r\n\r\n[" + kKey + "]\r\n";
    const std::vector<std::string> lines = {
        "\"Password\"=dword:SECRETxy\r\n",
        "\"Password\"=hex:00,SE,CR\r\n",
        "\"Password\"=hex(1):53,45,43,RT\r\n",
        "\"Password\"=\"SECRET\\q\"\r\n",
        "\"Password\"=SECRET\r\n",
        "\"Password\"=\"SECRET\" trailing\r\n",
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(line);
        try {
            zel::parseRegFile(head + line);
            ADD_FAILURE() << "accepted";
        } catch (const zel::RegFileError& e) {
            const std::string what = e.what();
            EXPECT_EQ(what.rfind("line 4: value \"Password\": ", 0), 0u) << what;
            for (const char* secret : {"SE", "CR", "RT", "\\q"})
                EXPECT_EQ(what.find(secret), std::string::npos) << what;
        }
    }
    // A name with control characters is shown with them made visible.
    try {
        zel::parseRegFile(head + "\"a\x1b[2Jb\"=dword:zz\r\n");
        ADD_FAILURE() << "accepted";
    } catch (const zel::RegFileError& e) {
        EXPECT_EQ(std::string(e.what()).find('\x1b'), std::string::npos) << e.what();
    }
}

TEST(RegFileReader, BadInputNamesTheLine) {
    struct Case {
        std::string text;
        int line;
        const char* reason;  // a part of the message
    };
    const std::string head = "REGEDIT4\r\n\r\n[" + kKey + "]\r\n";
    const std::vector<Case> cases = {
        {"", 1, "first line"},
        {"REGEDIT5\r\n", 1, "first line"},
        {"\xFE\xFFx", 1, "big-endian"},
        {"Windows Registry Editor Version 5.00\r\n\r\n\"a\"=\"\xC3\"\r\n", 3, "UTF-8"},
        {"REGEDIT4\r\n\"a\"=\"b\"\r\n", 2, "before any key"},
        {"REGEDIT4\r\n[-" + kKey + "]\r\n\"a\"=\"b\"\r\n", 3, "deleted key"},
        {head + "[" + kKey + "\r\n", 4, "closing \"]\""},
        {head + "[]\r\n", 4, "empty key name"},
        {head + "[HKEY_NOWHERE\\x]\r\n", 4, "unknown root key"},
        {head + "[" + kKey + "\\\\x]\r\n", 4, "empty name"},
        {head + "[" + kKey + "\\]\r\n", 4, "empty name"},
        {head + "[" + kKey + "\\" + std::string(256, 'k') + "]\r\n", 4, "255"},
        {head + "\"a=\"b\"\r\n", 4, "expected \"=\""},
        {head + "\"a\"=\"b\r\n", 4, "closing quotation mark"},
        {head + "\"a\"=\"b\\q\"\r\n", 4, "unknown escape"},
        {head + "\"a\"=\"b\" x\r\n", 4, "after the closing"},
        {head + "\"a\"\r\n", 4, "expected \"=\""},
        {head + "\"a\"=\r\n", 4, "missing value data"},
        {head + "a=\"b\"\r\n", 4, "value name"},
        {head + "\"a\"=dword:123456789\r\n", 4, "1 to 8"},
        {head + "\"a\"=dword:\r\n", 4, "1 to 8"},
        {head + "\"a\"=dword:12g4\r\n", 4, "hexadecimal digits only"},
        {head + "\"a\"=hex:0g\r\n", 4, "not hexadecimal"},
        {head + "\"a\"=hex:100\r\n", 4, "not hexadecimal"},
        {head + "\"a\"=hex:00,,01\r\n", 4, "two commas"},
        {head + "\"a\"=hex:00,\\\r\n  01,zz\r\n", 5, "not hexadecimal"},
        {head + "\"a\"=hex:00,\\\r\n", 4, "past the end"},
        {head + "\"a\"=hex(2x):00\r\n", 4, "type"},
        {head + "\"a\"=hex(:00\r\n", 4, "type"},
        {head + "\"a\"=hex(123456789):00\r\n", 4, "type"},
        {head + "\"a\"=hex;00\r\n", 4, "expected \":\""},
        {head + "\"a\"=hex(4):61,00,00\r\n", 4, "exactly 4 bytes"},
        {head + "\"a\"=str:x\r\n", 4, "unrecognised"},
        {head + std::string("\"a\"=\"b\0c\"\r\n", 11), 4, "NUL"},
        {head + "\"" + std::string(16384, 'n') + "\"=\"b\"\r\n", 4, "16383"},
        {"\xFF\xFE" + std::string("W\0", 2) + std::string("\x00\xD8", 2), 1, "UTF-16"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 120));
        try {
            zel::parseRegFile(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const zel::RegFileError& e) {
            EXPECT_EQ(e.line(), c.line) << e.what();
            EXPECT_NE(e.reason().find(c.reason), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).rfind("line " + std::to_string(c.line) + ": ", 0), 0u);
        }
    }
}

TEST(RegFileReader, VersionFiveHexTextMustBeUtf16) {
    std::u16string text =
        u"Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\S]\r\n"
        u"\"a\"=hex(1):41,00,42\r\n";
    try {
        zel::parseRegFile(utf16File(text));
        ADD_FAILURE() << "accepted";
    } catch (const zel::RegFileError& e) {
        EXPECT_EQ(e.line(), 3);
    }
    // A broken character in the text itself names its line too.
    std::u16string broken = u"Windows Registry Editor Version 5.00\r\n\r\n\"a\"=\"";
    broken += static_cast<char16_t>(0xDC00);
    try {
        zel::parseRegFile(utf16File(broken));
        ADD_FAILURE() << "accepted";
    } catch (const zel::RegFileError& e) {
        EXPECT_EQ(e.line(), 3);
        EXPECT_NE(e.reason().find("UTF-16"), std::string::npos);
    }
}

TEST(RegFileReader, AllowedRootRefusesTheFirstKeyOutside) {
    const std::string text = "REGEDIT4\r\n\r\n[" + kKey +
                             "]\r\n\"a\"=\"b\"\r\n\r\n"
                             "[HKEY_CURRENT_USER\\Software\\Veltrane Systems Inc.x]\r\n"
                             "[HKEY_LOCAL_MACHINE\\Software]\r\n";
    EXPECT_NO_THROW(zel::parseRegFile(text));  // unrestricted: every root is well formed
    try {
        zel::parseRegFile(text, zel::MakerRootFileKey());
        ADD_FAILURE() << "accepted";
    } catch (const zel::RegFileError& e) {
        EXPECT_EQ(e.line(), 6);
        EXPECT_NE(e.reason().find("outside"), std::string::npos);
    }
    const std::vector<std::pair<std::string, bool>> keys = {
        {"HKEY_CURRENT_USER\\Software\\Veltrane Systems Inc.", true},
        {"HKEY_CURRENT_USER\\SOFTWARE\\veltrane systems inc.\\QMV", true},
        {"HKEY_CURRENT_USER\\Software", false},
        {"HKEY_CURRENT_USER", false},
        {"HKEY_CURRENT_USER\\Software\\Veltrane Systems Inc", false},
        {"HKEY_LOCAL_MACHINE\\Software\\Veltrane Systems Inc.", false},
        {"HKEY_CURRENT_USER\\Software\\Veltrane Systems Inc.\\..\\..\\Other", true},  // names only
    };
    for (const auto& [key, within] : keys) {
        EXPECT_EQ(zel::regKeyIsWithin(key, zel::MakerRootFileKey()), within) << key;
    }
}

}  // namespace
