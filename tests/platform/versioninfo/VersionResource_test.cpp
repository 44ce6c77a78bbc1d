/*
 * Checks the path from a program file to its version data: the block is found in a PE or ELF file,
 * parsed, asked for strings and numbers, and copied into a TSessionLocator. Most inputs are built
 * here with PeWriter and BuildVersionBlock and then damaged at known offsets, so a bad file
 * differs from a good one in a few bytes. Where a value is not found, the locator must keep what
 * it held before.
 */
#include "platform/versioninfo/VersionResource.h"

#include <gtest/gtest.h>

#include "platform/process/RunProcess.h"

#include <fstream>

#include "app/VersionInfo.h"
#include "platform/versioninfo/ByteSource.h"
#include "platform/versioninfo/ElfSection.h"
#include "platform/versioninfo/PeResources.h"
#include "platform/versioninfo/PeWriter.h"
#include "support/TempDir.h"

using namespace zel::ver;

namespace {

// A small PE file of either width. The bitmap is there so that the version block is not the only
// resource and has to be found by its type; its three bytes are never decoded as a picture.
std::vector<uint8_t> clientImage(bool pe64, const std::string& internalName = "zelQMV") {
    PeWriter pe(pe64);
    pe.add(kRtBitmap, "IDB_X", {1, 2, 3});
    pe.addVersion(BuildVersionBlock(MakeVersionSpec(internalName, "QMV Client", "3.1.0.5")));
    return pe.image();
}

// The stream is a temporary that closes at the end of the statement, so the file is complete when
// a reader opens it.
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
}

// Writes the low byte first, as PE fields are stored. All four bytes from at on must already lie
// inside b.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

TEST(VersionResource, PeFilesOfBothWidthsAreRead) {
    zeltest::TempDir dir;
    for (bool pe64 : {false, true}) {
        std::string path = dir.file(pe64 ? "c64.exe" : "c32.exe");
        writeFile(path, clientImage(pe64));
        auto res = ReadVersionResource(path);
        ASSERT_TRUE(res) << pe64;
        EXPECT_EQ(res->query("internalname"), "zelQMV");
        EXPECT_EQ(res->query("FileDescription"), "QMV Client");
        EXPECT_EQ(res->query("ProductVersion"), "3.1.0.5");
        EXPECT_FALSE(res->query("Comments"));
        ASSERT_TRUE(res->fixed);
        EXPECT_EQ(res->fixed->productVersionMS, (3u << 16) | 1u);
        EXPECT_EQ(res->fixed->productVersionLS, 5u);
    }
}

TEST(VersionResource, OnlyTheUsEnglish1252TableIsRead) {
    // Each name differs from 040904E4 in one half: the language in the first and last, the code
    // page in the second. The block still parses; only the query comes back empty.
    for (const char* table : {"040704E4", "040904B0", "000004E4"}) {
        auto spec = MakeVersionSpec("zelQMV", "QMV", "3.1.0.5");
        spec.tables[0].name = table;
        auto res = ParseVersionBlock(BuildVersionBlock(spec));
        ASSERT_TRUE(res) << table;
        EXPECT_FALSE(res->query("InternalName")) << table;
    }
    auto lower = MakeVersionSpec("zelQMV", "QMV", "3.1.0.5");
    lower.tables[0].name = "040904e4";  // the table name compares without regard to case
    EXPECT_EQ(ParseVersionBlock(BuildVersionBlock(lower))->query("InternalName"), "zelQMV");
}

// The ELF section on Linux, the ordinary resource on Windows.
TEST(VersionResource, OwnExecutableCarriesTheBlock) {
    auto res = ReadVersionResource(zel::platform::currentProgramFile());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->query("InternalName"), "zelSetupDesk");
    EXPECT_EQ(res->query("FileDescription"), "ZEL Session Manager");
    EXPECT_EQ(res->query("ProductVersion"), ZEL_VERSION_TEXT);
    ASSERT_TRUE(res->fixed);
    EXPECT_EQ(zel::VersionTextOf(res->fixed->productVersionMS, res->fixed->productVersionLS),
              "3.10");
}

TEST(VersionResource, NamedResourcesAreFoundWithoutRegardToCase) {
    PeWriter pe(true);
    pe.add("GIF", "AVI_COPY_TO_NSK", {9, 9});
    pe.add(kRtBitmap, "IDB_16_B", {1});
    pe.add(kRtBitmap, "idb_16_a", {2});
    pe.add(kRtBitmap, "IDB_16_B", {3});  // replaces
    auto image = pe.image();
    MemoryByteSource src(image);
    auto res = PeResources::open(src);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->find("gif", "avi_copy_to_nsk"), (std::vector<uint8_t>{9, 9}));
    EXPECT_EQ(res->find(kRtBitmap, "IDB_16_B"), (std::vector<uint8_t>{3}));
    auto names = res->names(kRtBitmap);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].name(), "idb_16_a");
    EXPECT_FALSE(res->find(kRtBitmap, "IDB_MISSING"));
    EXPECT_FALSE(res->find(kRtVersion, 1));
}

// Damaged files end the lookup; none of them may crash or read out of bounds.
TEST(VersionResource, MalformedFilesAreSkipped) {
    const auto good = clientImage(false);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    // Each case starts from a fresh copy of the good file, so the damages do not add up.
    auto patched = [&](const char* what, size_t at, uint32_t v) {
        auto b = good;
        put32(b, at, v);
        cases.push_back({what, b});
    };
    patched("e_lfanew past the end", 0x3C, 0xFFFFFFF0u);
    // The PE header starts at 0x40, and 24 bytes of signature and file header precede the optional
    // header. In a 32-bit file the data directories begin 96 bytes into that, 8 bytes each, so the
    // third one, for resources, is at 96 + 16.
    patched("resource RVA outside every section", 0x40 + 24 + 96 + 16, 0x7FFFFFFFu);
    // The first section header follows the 224 bytes of the 32-bit optional header; its raw offset
    // is at byte 20 and its raw size at byte 16.
    patched("section raw offset past the end", 0x40 + 24 + 224 + 20, 0xFFFFFF00u);
    // The resource section starts at 0x200. Bytes 12 to 15 of its root directory are two 16-bit
    // counts, of named and numbered entries, so both become 65535.
    patched("root directory entry count huge", 0x200 + 12, 0xFFFFFFFFu);
    // The entries follow the 16-byte directory header. The high bit of an entry's second half
    // marks a subdirectory and the rest is its offset; offset 0 leads back to the root, a loop the
    // reader must not follow forever.
    patched("type entry points at the root", 0x200 + 16 + 4, 0x80000000u);
    cases.push_back({"empty", {}});
    cases.push_back({"MZ only", {'M', 'Z'}});
    cases.push_back({"ELF header only", {0x7F, 'E', 'L', 'F', 2, 1, 1}});
    for (size_t cut : {size_t{64}, size_t{0x150}, size_t{0x200}, size_t{0x260}})
        cases.push_back({"truncated", std::vector<uint8_t>(good.begin(), good.begin() + cut)});

    zeltest::TempDir dir;
    for (const auto& c : cases) {
        std::string path = dir.file("bad.dll");
        writeFile(path, c.bytes);
        auto res = ReadVersionResource(path);
        // A damaged file may still give a result, but not the good file's name.
        if (res) {
            EXPECT_NE(res->query("InternalName"), "zelQMV") << c.what;
        }
        zel::TSessionLocator loc;
        loc.setInternalName("kept");
        zel::ReadVersionInfo(path, loc);
        EXPECT_EQ(loc.internalName(), "kept") << c.what;
    }
    // A raw size past the end of the file is cut to the file: still readable, never beyond it.
    auto huge = good;
    put32(huge, 0x40 + 24 + 224 + 16, 0xFFFFFFFFu);
    MemoryByteSource hugeSource(huge);
    auto hugeRes = PeResources::open(hugeSource);
    ASSERT_TRUE(hugeRes);
    EXPECT_TRUE(hugeRes->findFirst(kRtVersion));
    // Every prefix of a good file: never a crash.
    for (size_t n = 0; n < good.size(); n += 7) {
        MemoryByteSource src(std::span(good.data(), n));
        if (auto pe = PeResources::open(src)) pe->findFirst(kRtVersion);
    }
}

TEST(VersionResource, HostileBlockLengthsStopTheParse) {
    auto block = BuildVersionBlock(MakeVersionSpec("zelQMV", "QMV", "3.1.0.5"));
    auto bigger = block;
    // The first two bytes are the block's length, low byte first: here 65535, and 2 further down.
    bigger[0] = 0xFF;
    bigger[1] = 0xFF;  // wLength beyond the block
    EXPECT_FALSE(ParseVersionBlock(bigger));
    auto tiny = block;
    tiny[0] = 2;
    tiny[1] = 0;  // shorter than a header
    EXPECT_FALSE(ParseVersionBlock(tiny));
    for (size_t i = 0; i < block.size(); ++i) {  // a zero or 0xFF at every position
        for (uint8_t v : {uint8_t{0}, uint8_t{0xFF}}) {
            auto b = block;
            b[i] = v;
            // The result does not matter here, as some changed bytes leave a readable block; the
            // parse only has to return.
            ParseVersionBlock(b);
        }
    }
    EXPECT_FALSE(ParseVersionBlock({}));
}

TEST(VersionInfo, FieldsAreCutAndMissingValuesKept) {
    zeltest::TempDir dir;
    auto spec =
        MakeVersionSpec(std::string(40, 'z'), std::string(200, 'd'), "12345.6789.1234.5678");
    spec.tables[0].strings.erase(spec.tables[0].strings.begin() + 1);  // no FileDescription
    PeWriter pe;
    pe.addVersion(BuildVersionBlock(spec));
    pe.write(dir.file("long.exe"));

    zel::TSessionLocator loc;
    loc.setFileDescription("kept");
    ASSERT_TRUE(zel::ReadVersionInfo(dir.file("long.exe"), loc));
    EXPECT_EQ(loc.fileDescription(), "kept");
    EXPECT_EQ(loc.internalName(), std::string(31, 'z'));
    // The version is cut to 15 characters, which drops ".5678", and the internal name above to 31.
    EXPECT_EQ(loc.productVersion(), "12345.6789.1234");
    EXPECT_FALSE(zel::ReadVersionInfo(dir.file("missing.exe"), loc));
}

// The text is the major number, a dot, the low byte of the minor number, then the upper half of
// the second argument with no dot between: 2, 5 and 12 give "2.512". In the last case 0x1FF leaves
// 255, followed by 0.
TEST(VersionInfo, VersionText) {
    EXPECT_EQ(zel::VersionTextOf((3u << 16) | 1u, 0u), "3.10");
    EXPECT_EQ(zel::VersionTextOf((2u << 16) | 5u, 12u << 16), "2.512");
    EXPECT_EQ(zel::VersionTextOf((1u << 16) | 0x1FFu, 0u), "1.2550");  // minor modulo 256
}

// The stored fuzz inputs double as reference files: a hand-made 64-bit ELF with the section, and
// a PE whose only table is German / Unicode.
TEST(VersionResource, StoredReferenceFiles) {
    const std::string corpus = ZEL_SOURCE_DIR "/fuzz/corpus/versioninfo/";
    EXPECT_EQ(ReadVersionResource(corpus + "elf64.bin")->query("InternalName"), "zelQMV");
    EXPECT_EQ(ReadVersionResource(corpus + "pe64.dll")->query("InternalName"), "zelQMV");
    EXPECT_FALSE(ReadVersionResource(corpus + "pe32_german.dll")->query("InternalName"));
    EXPECT_FALSE(ReadVersionResource(corpus + "block.bin"));  // a bare block is not a program file
}
