/*
 * Pins down how parseRegFile turns the raw bytes of a registry text file into operations, and how
 * it refuses bad input. The header decides the format, and each following line yields key or value
 * operations in file order, carrying the number of the line they start on. Value data is checked
 * in the form the hive stores: text as UTF-8, numbers as little-endian bytes. A refusal is a
 * RegFileError whose line, reason and full message are checked, including that value data is not
 * echoed. A table of import rules is run as REGEDIT4 and as UTF-16 version 5.00, and the last test
 * covers the restriction to an allowed root.
 */
#include "transfer/RegFileReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/registry/Registry.h"

namespace {

using Kind = zel::RegFileOperation::Kind;

const std::string kKey = "HKEY_CURRENT_USER\\Software\\Veltrane Systems Inc.\\QMV\\3.1.0";

// A plain literal converts to a string_view that ends at its first zero byte, so data with zeros
// inside must be passed with an explicit length.
std::vector<uint8_t> bytes(std::string_view s) {
    return {s.begin(), s.end()};
}

// UTF-16LE with byte-order mark, as Windows and Wine write version 5.00 files.
std::string utf16File(std::u16string_view text) {
    // The mark FF FE is followed by each unit with its low byte first, so U+00FC becomes FC 00.
    // Units are not checked, which lets a test write an unpaired surrogate on purpose.
    std::string out = "\xFF\xFE";
    for (char16_t c : text) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

// Covers each kind of line in one file, so the index of an operation and its line number drift
// apart as the blank, comment and continuation lines go by.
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
    // Two key operations, ten values set and two deleted. It is an assertion because the checks
    // below index up to 13.
    ASSERT_EQ(ops.size(), 14u);
    EXPECT_EQ(ops[0].kind, Kind::createKey);
    EXPECT_EQ(ops[0].key(), kKey + "\\Sessions\\Prod");
    EXPECT_EQ(ops[0].line, 4);
    EXPECT_EQ(ops[1].valueName, "Comment_Remarks");
    // The escaped quotation marks lose their backslashes, and no terminating zero is stored.
    EXPECT_EQ(ops[1].data, bytes("Test \"A\" system"));
    EXPECT_EQ(ops[1].type, zel::reg::regSz);
    EXPECT_EQ(ops[2].data, bytes("C:\\Sounds\\1-01-Horn.wav"));
    EXPECT_EQ(ops[3].type, zel::reg::regDword);
    // Hex 400 in little-endian order: 00 04 00 00. The blanks around the name and the equals sign
    // are ignored.
    EXPECT_EQ(ops[3].data, (std::vector<uint8_t>{0x00, 0x04, 0, 0}));
    EXPECT_EQ(ops[4].data, (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
    // "@" stands for the default value, which has the empty string as its name.
    EXPECT_EQ(ops[5].valueName, "");
    EXPECT_EQ(ops[5].data, bytes("default"));
    EXPECT_EQ(ops[6].type, zel::reg::regBinary);
    EXPECT_EQ(ops[6].data, (std::vector<uint8_t>{0x00, 0xFF, 0x1A, 0x2B}));
    EXPECT_EQ(ops[6].line, 10);
    EXPECT_EQ(ops[7].type, zel::reg::regExpandSz);
    EXPECT_EQ(ops[7].data, bytes("%PATH%"));  // the terminator is dropped
    EXPECT_EQ(ops[7].line, 13);
    // A list of strings keeps its zeros, unlike the single text above. The explicit length 6 is
    // needed to carry them into the comparison.
    EXPECT_EQ(ops[8].data, bytes(std::string_view("a\0bc\0\0", 6)));
    EXPECT_EQ(ops[9].type, zel::reg::regQword);
    EXPECT_EQ(ops[9].data.size(), 8u);
    // "hex:" with nothing after it sets a value without data; it is not an error and not a
    // deletion.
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
    // Hex bytes of a text type go through the same conversion as quoted text: 5a,fc,72,00 is read
    // as Windows-1252, stored as UTF-8, and loses its terminator.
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
    // Here each character takes two bytes, so 5a,00,fc,00,00,00 is two characters and a
    // terminator.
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
    // Each line fails in another way: a bad dword, a bad byte in binary and in text hex, an
    // unknown escape, data of no known form, and text after the closing quotation mark. Each of
    // them could tempt a message into quoting the data.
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
            // rfind with position 0 tests for a prefix: the message must open with the line and
            // the value name.
            EXPECT_EQ(what.rfind("line 4: value \"Password\": ", 0), 0u) << what;
            // Short fragments also catch a message that quotes only the bad byte or part of the
            // text. The search is case-sensitive, so the name "Password" does not match any of
            // them.
            for (const char* secret : {"SE", "CR", "RT", "\\q"})
                EXPECT_EQ(what.find(secret), std::string::npos) << what;
        }
    }
    // A name with control characters is shown with them made visible.
    try {
        zel::parseRegFile(head + "\"a\x1b[2Jb\"=dword:zz\r\n");
        ADD_FAILURE() << "accepted";
    } catch (const zel::RegFileError& e) {
        // The raw escape character must not survive in the message, or printing it to a terminal
        // could run the sequence that the name contains.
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
        {"regedit4\r\n", 1, "first line"},
        {"REGEDIT4 \r\n", 1, "blanks after the header"},
        {"\r\nREGEDIT4\r\n", 1, "first line"},
        {"\xFE\xFFx", 1, "big-endian"},
        {"Windows Registry Editor Version 5.00\r\n\r\n\"a\"=\"\xC3\"\r\n", 3, "UTF-8"},
        {"REGEDIT4\r\n\"a\"=\"b\"\r\n", 2, "before any key"},
        {"REGEDIT4\r\n[-" + kKey + "]\r\n\"a\"=\"b\"\r\n", 3, "deleted key"},
        {head + "[" + kKey + "\r\n", 4, "closing \"]\""},
        {head + "[]\r\n", 4, "empty key name"},
        {head + "[HKEY_NOWHERE\\x]\r\n", 4, "unknown root key"},
        {head + "[" + kKey + "\\\\x]\r\n", 4, "empty name"},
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
        {head + "\"a\"=hex(2x):00\r\n", 4, "type"},
        {head + "\"a\"=hex(:00\r\n", 4, "type"},
        {head + "\"a\"=hex(123456789):00\r\n", 4, "type"},
        {head + "\"a\"=hex;00\r\n", 4, "expected \":\""},
        {head + "\"a\"=str:x\r\n", 4, "unrecognised"},
        {head + std::string("\"a\"=\"b\0c\"\r\n", 11), 4, "NUL"},
        {head + "\"" + std::string(16384, 'n') + "\"=\"b\"\r\n", 4, "16383"},
        {"\xFF\xFE" + std::string("W\0", 2) + std::string("\x00\xD8", 2), 1, "UTF-16"},
    };
    for (const auto& c : cases) {
        // Cut short because one entry holds a name of more than sixteen thousand characters.
        SCOPED_TRACE(c.text.substr(0, 120));
        try {
            zel::parseRegFile(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const zel::RegFileError& e) {
            EXPECT_EQ(e.line(), c.line) << e.what();
            // reason() is matched by a fragment, so its wording can change around the key phrase.
            // what() must be prefixed with the line, which is tested separately below.
            EXPECT_NE(e.reason().find(c.reason), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).rfind("line " + std::to_string(c.line) + ": ", 0), 0u);
        }
    }
}

// The registry editor's import rules, each case read as a "REGEDIT4" file (Windows-1252) and as a
// version 5.00 file in UTF-16LE. The body follows the header (line 1) and a key line (line 2).
// Where the two encodings need other hex bytes for the same text, body16 gives the UTF-16 form.
// Expected: the values set (name, type, data in the hive's form; type kDeleted for "=-") and the
// key of the last key line, or the refusal with the line it names.
namespace windows_rules {

// Files may use this number as a type as well: hex(ffffffff) is one of the cases. That case
// carries a data byte while a deletion has none, and that is what keeps the two apart.
constexpr uint32_t kDeleted = 0xFFFFFFFF;

struct Value {
    std::string name;
    uint32_t type;
    std::string data;
};

// The line number selects the branch: 0 means the file must be accepted and give the listed
// values, anything else that it must be refused on that line. Fields left out of an entry keep
// their defaults, so most entries stop after the values or the reason.
struct Case {
    const char* what;
    std::string body;
    std::vector<Value> values;  // when accepted
    int line = 0;               // when refused: the line named
    const char* reason = "";    // ... and a part of the message
    std::string body16 = {};    // the UTF-16 file's body, when it differs
    std::string key = {};       // the last key, when not kKey
};

// Keeps zero bytes: a call such as s({"a\0\0", 3}) builds a view from pointer and length, where a
// plain literal would end at the first zero.
std::string s(std::string_view text) {
    return std::string(text);
}

// The text entries near the end fix how terminators are handled. For hex(1) one final zero is
// dropped: 61,62 and 61,62,00 both give "ab", while 61,62,00,00 keeps one zero. For hex(7) the
// zeros stay, and one is added only if the last string lacks it: 61,00,62 becomes a, 0, b, 0.
const std::vector<Case>& cases() {
    using namespace zel::reg;
    static const std::vector<Case> all = {
        // A "\" continues a hex list only after a comma.
        {"continued after a comma", "\"a\"=hex:11,22,\\\n  33\n", {{"a", regBinary, "\x11\x22\x33"}}},
        {"continued right after the colon", "\"a\"=hex:\\\n  11\n", {{"a", regBinary, "\x11"}}},
        {"blanks between comma and backslash", "\"a\"=hex:11,  \t\\\n22\n",
         {{"a", regBinary, "\x11\x22"}}},
        {"byte split over two lines", "\"a\"=hex:11,22,33,4\\\n4,55\n", {}, 3, "only after a comma"},
        {"byte split, blanks before the rest", "\"a\"=hex:56,00,7\\\n  5,00\n", {}, 3,
         "only after a comma"},
        {"no comma before the backslash", "\"a\"=hex:11,22\\\n  33\n", {}, 3, "only after a comma"},
        {"comma at the start of the next line", "\"a\"=hex:11,\\\n  ,22\n", {}, 4,
         "does not start with a hex byte"},
        {"a lone backslash line", "\"a\"=hex:11,\\\n\\\n  22\n", {}, 4, "does not start with"},
        {"an indented lone backslash", "\"a\"=hex:11,\\\n  \\\n  22\n", {}, 4,
         "does not start with"},
        // Blank and comment lines inside a continuation are skipped.
        {"blank lines inside", "\"a\"=hex:11,\\\n\n \t\n  22\n\"b\"=\"x\"\n",
         {{"a", regBinary, "\x11\x22"}, {"b", regSz, "x"}}},
        {"comment lines inside", "\"a\"=hex:11,\\\n;c\n  ;c\n  22\n", {{"a", regBinary, "\x11\x22"}}},
        {"a # line inside is no comment", "\"a\"=hex:11,\\\n#c\n  22\n", {}, 4, "does not start with"},
        {"a value line inside", "\"a\"=hex:11,\\\n\n\"b\"=\"x\"\n", {}, 5, "does not start with"},
        {"a key line inside", "\"a\"=hex:11,\\\n[" + kKey + "\\S]\n", {}, 4, "does not start with"},
        {"comment after the backslash", "\"a\"=hex:11,\\;c\n  22,\\\t  ;c\n  33\n",
         {{"a", regBinary, "\x11\x22\x33"}}},
        {"# after the backslash", "\"a\"=hex:11,\\#c\n  22\n", {}, 3, "only a comment"},
        {"text after the backslash", "\"a\"=hex:11,\\ 22\n", {}, 3, "only a comment"},
        {"backslash on the last line", "\"a\"=hex:11,22,\\", {{"a", regBinary, "\x11\x22"}}},
        {"backslash, then only blank lines", "\"a\"=hex:11,\\\n\n;c\n", {{"a", regBinary, "\x11"}}},
        {"continued list with a missing comma", "\"a\"=hex:11,\\\n  22 33\n", {}, 4, "hexadecimal"},
        {"two commas on a continuation line", "\"a\"=hex:11,\\\n  22,,33\n", {}, 4, "two commas"},
        // Comments and blanks around hex lists, dwords, texts and deletions.
        {"comment after a hex list", "\"a\"=hex:11,22 ;c\n\"b\"=hex:11,;c\n\"c\"=hex:11;c\n",
         {{"a", regBinary, "\x11\x22"}, {"b", regBinary, "\x11"}, {"c", regBinary, "\x11"}}},
        {"# after a hex list", "\"a\"=hex:11,22 #c\n", {}, 3, "hexadecimal"},
        {"blank before a comma", "\"a\"=hex:11 ,22\n", {}, 3, "blank before a comma"},
        {"blanks before bytes, trailing comma", "\"a\"=hex: 11,\t22,\n",
         {{"a", regBinary, "\x11\x22"}}},
        {"three digits", "\"a\"=hex:25,100\n", {}, 3, "not hexadecimal"},
        {"dword with blanks and a comment",
         "\"a\"=dword:  00000008\n\"b\"=dword:\t8\t\n\"c\"=dword:1234;5678\n\"d\"=dword:1 ;c\n",
         {{"a", regDword, s({"\x08\0\0\0", 4})},
          {"b", regDword, s({"\x08\0\0\0", 4})},
          {"c", regDword, s({"\x34\x12\0\0", 4})},
          {"d", regDword, s({"\x01\0\0\0", 4})}}},
        // hex(4) data of any length is a REG_DWORD as it stands, as the registry editor keeps it.
        {"hex(4) of 0, 1, 3, 4 and 8 bytes",
         "\"a\"=hex(4):\n\"b\"=hex(4):61\n\"c\"=hex(4):61,00,00\n\"d\"=hex(4):08,00,00,00\n"
         "\"e\"=hex(4):01,02,03,04,05,06,07,08\n",
         {{"a", regDword, ""},
          {"b", regDword, "a"},
          {"c", regDword, s({"a\0\0", 3})},
          {"d", regDword, s({"\x08\0\0\0", 4})},
          {"e", regDword, "\x01\x02\x03\x04\x05\x06\x07\x08"}}},
        {"# after a dword", "\"a\"=dword:1234#5678\n", {}, 3, "digits only"},
        {"blank inside a dword", "\"a\"=dword:1234 5678\n", {}, 3, "digits only"},
        {"0x before a dword", "\"a\"=dword:0x12\n", {}, 3, "digits only"},
        {"blanks around =", "  \"a\"  \t=  \t\"v\"  \n@  =  \"w\"\n\t@\t=\tdword:\t8\t\n",
         {{"a", regSz, "v"}, {"", regSz, "w"}, {"", regDword, s({"\x08\0\0\0", 4})}}},
        {"comment after a text", "\"a\"=\"v\"  ;c\n\"b\"=\"w\";c\n\"c\"=\"#x;y\"\n",
         {{"a", regSz, "v"}, {"b", regSz, "w"}, {"c", regSz, "#x;y"}}},
        {"# after a text", "\"a\"=\"v\" #c\n", {}, 3, "after the closing"},
        {"comment lines", ";c\n#c\n  #\"x\"=\"y\"\n\t;\"x\"=\"y\"\n#c\\\n\"a\"=\"v\"\n",
         {{"a", regSz, "v"}}},
        {"deletions", "\"a\"=-\n\"b\"=  -\n\"c\"=- ;c\n",
         {{"a", kDeleted, ""}, {"b", kDeleted, ""}, {"c", kDeleted, ""}}},
        {"# after a deletion", "\"a\"=- #c\n", {}, 3, "after \"-\""},
        {"text after a deletion", "\"a\"=-\"x\"\n", {}, 3, "after \"-\""},
        // Key lines.
        {"key path ending in a backslash", "[" + kKey + "\\S\\]\n\"a\"=\"v\"\n", {{"a", regSz, "v"}},
         0, "", {}, kKey + "\\S"},
        {"key path ending in backslashes", "[" + kKey + "\\S\\\\\\]\n", {}, 0, "", {}, kKey + "\\S"},
        {"blanks kept inside the name", "[" + kKey + "\\S \t]\n", {}, 0, "", {}, kKey + "\\S \t"},
        {"text after the key line", "[" + kKey + "\\S] ;c\n", {}, 0, "", {}, kKey + "\\S"},
        {"blank after [", "[ " + kKey + "\\S]\n", {}, 3, "blank after \"[\""},
        {"blank after [-", "[- " + kKey + "\\S]\n", {}, 3, "blank after \"[-\""},
        {"value type range", "\"a\"=hex(ffffffff):01\n\"b\"=hex(0):\n",
         {{"a", 0xFFFFFFFF, "\x01"}, {"b", regNone, ""}}},
        {"value type 0x2", "\"a\"=hex(0x2):00\n", {}, 3, "type"},
        {"value type above 32 bits", "\"a\"=hex(100000000):00\n", {}, 3, "type"},
        // Text given as hex keeps every character; a missing terminator is added.
        {"hex(1) with zero characters inside",
         "\"a\"=hex(1):61,62,63,00,64,65,66,00\n",
         {{"a", regSz, s({"abc\0def", 7})}},
         0, "", "\"a\"=hex(1):61,00,62,00,63,00,00,00,64,00,65,00,66,00,00,00\n"},
        {"hex(2) with zero characters inside, continued",
         "\"a\"=hex(2):25,48,25,00,\\\n  78,00\n",
         {{"a", regExpandSz, s({"%H%\0x", 5})}},
         0, "", "\"a\"=hex(2):25,00,48,00,25,00,00,00,\\\n  78,00,00,00\n"},
        {"hex(1) without a terminator", "\"a\"=hex(1):61,62\n", {{"a", regSz, "ab"}}, 0, "",
         "\"a\"=hex(1):61,00,62,00\n"},
        {"hex(1) with two zeros at the end", "\"a\"=hex(1):61,62,00,00\n",
         {{"a", regSz, s({"ab\0", 3})}}, 0, "", "\"a\"=hex(1):61,00,62,00,00,00,00,00\n"},
        {"hex(7) without its final terminator", "\"a\"=hex(7):4c,69,6e,65,00\n",
         {{"a", regMultiSz, s({"Line\0", 5})}}, 0, "",
         "\"a\"=hex(7):4c,00,69,00,6e,00,65,00,00,00\n"},
        {"hex(7) without any terminator", "\"a\"=hex(7):61,00,62\n",
         {{"a", regMultiSz, s({"a\0b\0", 4})}}, 0, "", "\"a\"=hex(7):61,00,00,00,62,00\n"},
        {"hex(7) complete", "\"a\"=hex(7):61,00,62,00,00\n",
         {{"a", regMultiSz, s({"a\0b\0\0", 5})}}, 0, "",
         "\"a\"=hex(7):61,00,00,00,62,00,00,00,00,00\n"},
        {"empty text types", "\"a\"=hex(1):\n\"b\"=hex(7):\n",
         {{"a", regSz, ""}, {"b", regMultiSz, ""}}},
        {"hex(1) in Windows-1252 and UTF-16", "\"a\"=hex(1):e9,00\n", {{"a", regSz, "\xC3\xA9"}}, 0,
         "", "\"a\"=hex(1):e9,00,00,00\n"},
    };
    return all;
}

// Puts the header and the kKey line before the body. body16 replaces the body only in the UTF-16
// form and only when it is given, so entries without text in hex share one body. The header ends
// in CR LF and the rest in LF, so mixed line ends are covered as well.
std::string fileOf(const Case& c, bool utf16) {
    const std::string text = std::string(utf16 ? "Windows Registry Editor Version 5.00" : "REGEDIT4") +
                             "\r\n[" + kKey + "]\n" + (utf16 && !c.body16.empty() ? c.body16 : c.body);
    if (!utf16) return text;
    std::u16string units;
    // Widening each byte to one unit is correct only for ASCII; a new entry with other characters
    // in its body would need a real conversion.
    for (unsigned char ch : text) units += static_cast<char16_t>(ch);  // the bodies are ASCII
    return utf16File(units);
}

}  // namespace windows_rules

TEST(RegFileReader, ImportsWhatTheRegistryEditorImports) {
    using namespace windows_rules;
    for (const Case& c : cases()) {
        for (bool utf16 : {false, true}) {
            // Names the entry and the encoding in a failure message, since both forms run through
            // the same checks.
            SCOPED_TRACE(std::string(c.what) + (utf16 ? " (UTF-16)" : " (REGEDIT4)"));
            const std::string file = fileOf(c, utf16);
            if (c.line) {
                try {
                    zel::parseRegFile(file);
                    ADD_FAILURE() << "accepted";
                } catch (const zel::RegFileError& e) {
                    EXPECT_EQ(e.line(), c.line) << e.what();
                    EXPECT_NE(e.reason().find(c.reason), std::string::npos) << e.what();
                }
                continue;
            }
            // Declared outside the try block so that it can be examined after it. An unexpected
            // refusal is recorded and the loop goes on to the next form.
            zel::RegFile parsed;
            try {
                parsed = zel::parseRegFile(file);
            } catch (const zel::RegFileError& e) {
                ADD_FAILURE() << e.what();
                continue;
            }
            std::vector<Value> values;
            std::string lastKey;
            for (const auto& op : parsed.operations) {
                // Overwritten by each key line, so the last one wins. Without a key line in the
                // body it stays the kKey line that fileOf() adds.
                if (op.kind == Kind::createKey) lastKey = op.key();
                if (op.kind == Kind::setValue) {
                    values.push_back({op.valueName, op.type,
                                      std::string(op.data.begin(), op.data.end())});
                }
                // Deletions go into the same list as the values set, so their order relative to
                // each other is checked too.
                if (op.kind == Kind::deleteValue) values.push_back({op.valueName, kDeleted, ""});
            }
            // The loop below indexes both lists by the same position, so a different count must
            // stop the test here.
            ASSERT_EQ(values.size(), c.values.size());
            for (size_t i = 0; i < values.size(); ++i) {
                EXPECT_EQ(values[i].name, c.values[i].name) << i;
                EXPECT_EQ(values[i].type, c.values[i].type) << i;
                EXPECT_EQ(values[i].data, c.values[i].data) << i;
            }
            EXPECT_EQ(lastKey, c.key.empty() ? kKey : c.key);
        }
    }
}

// Blanks before the header are accepted, although a blank line before it is not, as
// BadInputNamesTheLine shows.
TEST(RegFileReader, HeaderMayFollowBlanks) {
    for (std::string head : {"  REGEDIT4", "\t REGEDIT4", " Windows Registry Editor Version 5.00"}) {
        auto file = zel::parseRegFile(head + "\r\n[" + kKey + "]\r\n\"a\"=hex(1):61,00,62,00\r\n");
        ASSERT_EQ(file.operations.size(), 2u) << head;
        // REGEDIT4 text is Windows-1252 even after blanks: hex(1) bytes are single-byte text.
        EXPECT_EQ(file.operations[1].data.size(), head.find("REGEDIT4") != std::string::npos ? 3u : 2u)
            << head;
    }
}

TEST(RegFileReader, VersionFiveHexTextMustBeUtf16) {
    // Text of an odd number of bytes, as the registry may hold it, goes in as stored.
    std::u16string text =
        u"Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\S]\r\n"
        u"\"a\"=hex(1):41,00,42\r\n";
    // Three bytes cannot be split into UTF-16 units, so no conversion to UTF-8 takes place.
    auto odd = zel::parseRegFile(utf16File(text));
    ASSERT_EQ(odd.operations.size(), 2u);
    // The extra bit in the type marks data that was kept in its stored form; whoever compares or
    // prints the type has to allow for it.
    EXPECT_EQ(odd.operations[1].type, zel::reg::regSz | zel::reg::kStoredStringForm);
    EXPECT_EQ(odd.operations[1].data, (std::vector<uint8_t>{0x41, 0x00, 0x42}));
    // A broken character in the text itself names its line too.
    std::u16string broken = u"Windows Registry Editor Version 5.00\r\n\r\n\"a\"=\"";
    // A low surrogate with no high one before it. It is appended as a number because a string
    // literal may not contain a lone surrogate.
    broken += static_cast<char16_t>(0xDC00);
    try {
        zel::parseRegFile(utf16File(broken));
        ADD_FAILURE() << "accepted";
    } catch (const zel::RegFileError& e) {
        // The value also stands before any key line, yet the reason must be the broken encoding,
        // so that check comes first.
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
    // The root counts as within itself, and case does not matter. A parent is not within, nor is a
    // name that differs by its final dot, so the comparison must go by whole path parts and not by
    // leading text.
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
