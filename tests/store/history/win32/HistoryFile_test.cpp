// The history file of the Windows registry as a killed writer, a damaged disk or a long history
// leave it: what readers see, what the next writer does with it, and who may open it.
#include "platform/registry/win32/HistoryFile.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <aclapi.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/registry/HistoryTables.h"
#include "platform/registry/win32/HistoryRecords.h"
#include "store/MakerRootKey.h"
#include "store/history/HistoryRetention.h"
#include "store/history/RecordedChange.h"
#include "store/history/SessionHistory.h"
#include "support/TempDir.h"

namespace {

using namespace zel;
namespace win32hive = zel::reg::win32hive;
using Bytes = std::vector<uint8_t>;

const std::string kFred = std::string(kMakerRootKey) + "\\QMV\\3.1.0\\Sessions\\Fred";
constexpr std::string_view kCurrentUser = "HKEY_CURRENT_USER\\";

// Lets a test make entries through the normal recording path, then rewrite the history file byte
// by byte and look at it again through the same hive or a newly opened one.
class HistoryFileTest : public ::testing::Test {
  protected:
    zeltest::TempDir dir;
    std::string location = dir.hive("hive.db");
    std::shared_ptr<reg::Hive> hive = reg::Hive::open(location);
    // Depends on location, which must be declared first. historyFileOf takes the registry path
    // without its root, so the HKEY_CURRENT_USER prefix is cut off.
    std::filesystem::path file =
        win32hive::historyFileOf(location.substr(kCurrentUser.size()));

    void SetUp() override { reg::RegKey::create(hive, kFred).setString("Host_IP_Addr", "10.0.0.1"); }

    // Commits one entry per call and returns its id. A blob only serves to make the entry large,
    // for the test that watches the file's size.
    int64_t setHost(const std::string& host, const Bytes& blob = {}) {
        history::RecordedChange change(hive, "Properties of Fred", "properties");
        auto fred = *reg::RegKey::open(hive, kFred);
        fred.setString("Host_IP_Addr", host);
        if (!blob.empty()) fred.setBinary("Blob", blob);
        change.commit();
        return change.entryId();
    }
    // The ids a reader sees, newest first; from a new hive object when fresh (no index yet).
    std::vector<int64_t> shown(bool fresh = false) {
        std::vector<int64_t> ids;
        for (const auto& e : history::SessionHistory(fresh ? reg::Hive::open(location) : hive).list())
            ids.push_back(e.id);
        return ids;
    }
    Bytes bytes() const {
        std::ifstream in(file, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    void write(const Bytes& b) const {
        // Truncating matters when the new content is shorter: bytes of the old file left behind it
        // would be read as further records.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
};

// n must not exceed the size of b, or the unsigned subtraction wraps round to a huge length.
Bytes withoutLast(Bytes b, size_t n) {
    b.resize(b.size() - n);
    return b;
}

// The XOR with a non-zero value always changes the byte. b must not be empty, since back() has no
// last byte to give then.
Bytes lastByteFlipped(Bytes b) {
    b.back() ^= 0x5A;
    return b;
}

TEST_F(HistoryFileTest, ATornTailIsNotReadAndTheNextWriteCutsItOff) {
    // A complete record, from which the cases make damaged ones: three bytes short, or with its
    // last byte changed.
    const Bytes mark = win32hive::encodeMark(win32hive::RecordKind::done, {99});
    const struct {
        const char* name;
        Bytes tail;
    } cases[] = {
        {"length cut short", {0x10, 0x00}},
        {"body cut short", withoutLast(mark, 3)},
        {"CRC failing at the end", lastByteFlipped(mark)},
        {"zeros of a system crash", Bytes(12, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case with no history, so that the lists expected below hold only the ids
        // made in that case.
        std::filesystem::remove(file);
        const int64_t first = setHost("10.0.0.2");
        Bytes b = bytes();
        b.insert(b.end(), c.tail.begin(), c.tail.end());
        write(b);
        EXPECT_EQ(shown(true), std::vector<int64_t>{first});
        // The new entry must take the place of the damaged tail. Appended behind it, it would lie
        // past the point where readers stop, and the second list would lack it.
        const int64_t second = setHost("10.0.0.3");
        EXPECT_EQ(shown(true), (std::vector<int64_t>{second, first}));
    }
}

// Two entries are needed so that the first is not the last record: damage at the very end passes
// for a write cut short, while damage with sound records after it must be reported.
TEST_F(HistoryFileTest, DamageBeforeTheLastRecordIsAnError) {
    setHost("10.0.0.2");
    setHost("10.0.0.3");
    const Bytes good = bytes();
    const struct {
        const char* name;
        size_t at;
    } cases[] = {
        {"the header", 3},
        {"the first entry", win32hive::kHistoryHeaderSize + 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b = good;
        b[c.at] ^= 0x01;
        write(b);
        EXPECT_THROW(shown(true), reg::RegistryError);
    }
}

// Whether an unmarked entry counts depends on two things: the writer must be gone, and the
// registry must hold the state after the change. While the writer runs, its entry is not shown
// even if the registry already looks changed.
TEST_F(HistoryFileTest, AnEntryOfAKilledWriterIsKeptWhenItsChangeTookPlace) {
    const struct {
        const char* name;
        bool writerRuns;
        bool registryAfter;
        bool listed;
    } cases[] = {
        {"dead writer, registry after", false, true, true},
        {"dead writer, registry as before", false, false, false},
        {"running writer, registry after", true, true, false},
        {"running writer, registry as before", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(file);
        // Written directly, so that the address is back to the old one without an entry for it.
        reg::RegKey::open(hive, kFred)->setString("Host_IP_Addr", "10.0.0.1");
        const int64_t id = setHost("10.0.0.2");
        // The file as the writer leaves it when killed before marking the entry done.
        const Bytes done = bytes();
        // The first record starts right after the header with a 4-byte length, and its body
        // follows. Only that body is decoded, so the done mark written after it is left out.
        const auto body = std::span<const uint8_t>(done).subspan(win32hive::kHistoryHeaderSize + 4);
        const auto decoded = win32hive::decodeEntry(
            body.first(win32hive::bodyLength(std::span<const uint8_t, 4>(
                done.data() + win32hive::kHistoryHeaderSize, 4))),
            true, "test");
        // The writer recorded in the entry is this test process, which is still running. The other
        // id has the same process number but a different second part, so a matching process number
        // alone must not pass for a living writer.
        const std::string writer = c.writerRuns
                                       ? decoded.writer
                                       : std::to_string(GetCurrentProcessId()) + "-1";
        Bytes pending = win32hive::encodeHeader({0x5eed, 1});
        const Bytes entry = win32hive::encodeEntry(decoded.row, writer, decoded.items);
        pending.insert(pending.end(), entry.begin(), entry.end());
        write(pending);
        if (!c.registryAfter) reg::RegKey::open(hive, kFred)->setString("Host_IP_Addr", "10.0.0.1");

        EXPECT_EQ(shown(), c.listed ? std::vector<int64_t>{id} : std::vector<int64_t>{});
        // Settled for good: a new reader sees the same, and nothing is left to settle.
        auto again = reg::Hive::open(location);
        EXPECT_EQ(shown(true), c.listed ? std::vector<int64_t>{id} : std::vector<int64_t>{});
        EXPECT_TRUE(reg::history::unsettledEntries(*again).empty());
    }
}

// Windows gives the access list back as it was made: one entry, for the user. Wine keeps none of
// its own and gives back one made of the permission bits of the file it maps, which names the
// user and SYSTEM; a file that others could read would name them too.
TEST_F(HistoryFileTest, OnlyTheUserMayOpenTheFile) {
    setHost("10.0.0.2");
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    ASSERT_EQ(GetNamedSecurityInfoW(file.c_str(), SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION | OWNER_SECURITY_INFORMATION,
                                    &owner, nullptr, &dacl, nullptr, &sd),
              ERROR_SUCCESS);
    // A file with no access list at all is open to everyone, so a null pointer here is a failure
    // and not an empty list.
    ASSERT_NE(dacl, nullptr);
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    // The SID read from this buffer is a pointer into it, so user has to live as long as self is
    // used.
    Bytes user(256);
    DWORD size = 0;
    ASSERT_TRUE(GetTokenInformation(token, TokenUser, user.data(), 256, &size));
    CloseHandle(token);
    const PSID self = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
    Bytes system(SECURITY_MAX_SID_SIZE);
    DWORD systemSize = SECURITY_MAX_SID_SIZE;
    ASSERT_TRUE(CreateWellKnownSid(WinLocalSystemSid, nullptr, system.data(), &systemSize));
    ASSERT_GE(dacl->AceCount, 1);
    bool grantsUser = false;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        ASSERT_TRUE(GetAce(dacl, i, &ace));
        // Only entries that allow access can let someone in; other types are passed over.
        if (static_cast<ACE_HEADER*>(ace)->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
        // SidStart is merely the first field of a SID of varying length that runs on past the
        // structure, hence its address is taken.
        PSID sid = &static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart;
        grantsUser = grantsUser || EqualSid(sid, self) || EqualSid(sid, owner);
        EXPECT_TRUE(EqualSid(sid, self) || EqualSid(sid, owner) || EqualSid(sid, system.data()))
            << "entry " << i << " grants someone else";
    }
    EXPECT_TRUE(grantsUser);
    // owner and dacl point into this one block, so it is freed after their last use and they are
    // not freed themselves.
    LocalFree(sd);
}

TEST_F(HistoryFileTest, PruningKeepsTheFileSmallAndTheImagesReadable) {
    history::setHistoryRetention({3, 0});
    const Bytes blob(16 * 1024, 0xAB);
    int64_t first = 0, last = 0;
    for (int i = 0; i < 80; ++i) {
        last = setHost("10.0.1." + std::to_string(i), blob);
        if (i == 0) first = last;
    }
    history::setHistoryRetention({});
    EXPECT_EQ(last, first + 79);  // no id given twice, not even after a compaction
    // The blobs written come to 80 times 16 KiB, or 1280 KiB. The file must stay below a quarter
    // of that, 320 KiB, which it can only do if pruned entries really leave it.
    EXPECT_LT(std::filesystem::file_size(file), 80u * 16 * 1024 / 4);
    EXPECT_EQ(shown(true).size(), 3u);
    history::SessionHistory(hive).undo();
    EXPECT_EQ(reg::RegKey::open(hive, kFred)->value("Host_IP_Addr")->text(), "10.0.1.78");
}

}  // namespace
