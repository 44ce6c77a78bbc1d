// What a client application reading the Windows registry directly sees while a Transaction of
// ours changes a version, and what the next open does with a journal left by a dead writer.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/registry/Registry.h"
#include "platform/win32/WideText.h"
#include "support/TempDir.h"
#include "transfer/RegFileImport.h"
#include "transfer/RegistryBackup.h"

using namespace zel::reg;
using zel::win32::narrow;
using zel::win32::widen;

namespace {

const std::string kVersion = "Software\\Veltrane Systems Inc.\\QMV\\3.1.0";
const std::string kSessions = kVersion + "\\Sessions";

// A client's own reading, below the scratch root, through the plain API.
struct Client {
    // Path of the scratch hive below HKEY_CURRENT_USER, without a trailing backslash: the methods
    // add one before the path they are given.
    std::wstring root;
    // Lists names in the order the registry enumerates them. A key that cannot be opened gives an
    // empty list, the same as a key without subkeys.
    std::vector<std::string> subkeys(const std::string& path) const {
        std::vector<std::string> out;
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, (root + L"\\" + widen(path)).c_str(), 0, KEY_READ,
                          &key) != ERROR_SUCCESS)
            return out;
        wchar_t name[256];
        for (DWORD i = 0;; ++i) {
            // The call overwrites length with the size of the name it found, so each pass must
            // offer the full buffer again, or a longer name after a short one would fail and end
            // the list early.
            DWORD length = 256;
            if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr)) break;
            out.push_back(narrow(std::wstring(name, length)));
        }
        RegCloseKey(key);
        return out;
    }
    std::string text(const std::string& path, const std::string& value) const {
        wchar_t data[256] = {};
        // The API counts bytes here: 256 characters of two bytes make 512, the terminating null
        // included.
        DWORD size = sizeof data;
        if (RegGetValueW(HKEY_CURRENT_USER, (root + L"\\" + widen(path)).c_str(),
                         widen(value).c_str(), RRF_RT_REG_SZ, nullptr, data, &size))
            return "<none>";
        return narrow(data);
    }
};

// Looks for the part that names such as "{zel-new 0-1-1}" and "{zel-old ...}" share, so a copy
// left behind under either name is found.
bool anyOurs(const std::vector<std::string>& names) {
    for (const auto& n : names)
        if (n.find("{zel-") != std::string::npos) return true;
    return false;
}

class RegistryWhole : public ::testing::Test {
  protected:
    // Members are initialised in this order and each needs an earlier one: location comes from
    // dir, and both hive and client from location. Destruction runs backwards, so the fixture lets
    // go of the hive before the folder object goes.
    zeltest::TempDir dir;
    std::string location = dir.hive("hive");
    std::shared_ptr<Hive> hive = Hive::open(location);
    // The client passes HKEY_CURRENT_USER as a handle, so the root's name is cut from the front of
    // the location.
    Client client{widen(location.substr(std::string("HKEY_CURRENT_USER\\").size()))};

    void SetUp() override {
        RegKey::create(hive, kVersion).setString("CurrentSession", "A");
        for (const char* name : {"A", "B", "C"})
            RegKey::create(hive, kSessions + "\\" + name).setString("Server", "$OLD");
    }
};

}  // namespace

TEST_F(RegistryWhole, ClientsSeeTheOldVersionUntilCommitThenTheNewOne) {
    auto sessions = *RegKey::open(hive, kSessions);  // opened before the change begins
    {
        Hive::Transaction t(*hive);
        // One change of each kind: A gets a new value, D is added and B is deleted, which turns A,
        // B, C into A, C, D.
        sessions.openSubkey("A")->setString("Server", "$NEW");
        sessions.createSubkey("D").setString("Server", "$NEW");
        sessions.deleteSubkeyTree("B");
        RegKey::open(hive, kVersion)->setString("CurrentSession", "D");
        // The Transaction reads its own changes, through keys opened before it too.
        EXPECT_EQ(sessions.subkeyNames(), (std::vector<std::string>{"A", "C", "D"}));
        EXPECT_EQ(sessions.openSubkey("A")->value("Server")->text(), "$NEW");
        // A client sees the version as it was, and nothing of ours where it lists sessions.
        EXPECT_EQ(client.subkeys(kSessions), (std::vector<std::string>{"A", "B", "C"}));
        EXPECT_EQ(client.text(kSessions + "\\A", "Server"), "$OLD");
        EXPECT_EQ(client.text(kVersion, "CurrentSession"), "A");
        t.commit();
    }
    EXPECT_EQ(client.subkeys(kSessions), (std::vector<std::string>{"A", "C", "D"}));
    EXPECT_EQ(client.text(kSessions + "\\A", "Server"), "$NEW");
    EXPECT_EQ(client.text(kVersion, "CurrentSession"), "D");
    EXPECT_FALSE(anyOurs(client.subkeys("Software\\Veltrane Systems Inc.\\QMV")));
    // The key opened before still reads the version, now the new one.
    EXPECT_EQ(sessions.openSubkey("D")->value("Server")->text(), "$NEW");

    {
        // Without a commit call, the destructor at the closing brace undoes the changes.
        Hive::Transaction t(*hive);
        sessions.openSubkey("C")->setString("Server", "$GONE");
        sessions.createSubkey("E");
    }  // rolled back: the copy goes, the version stays
    EXPECT_EQ(client.subkeys(kSessions), (std::vector<std::string>{"A", "C", "D"}));
    EXPECT_EQ(sessions.openSubkey("C")->value("Server")->text(), "$OLD");
    EXPECT_FALSE(anyOurs(client.subkeys("Software\\Veltrane Systems Inc.\\QMV")));
}

TEST_F(RegistryWhole, ARenameThatKeepsItsPlaceLeavesItsNeighbour) {
    // Wine's server once overwrote the next key on such a rename ("A" between nothing and "C").
    hive->moveKey(kSessions + "\\A", kSessions + "\\AB");
    EXPECT_EQ(client.subkeys(kSessions), (std::vector<std::string>{"AB", "B", "C"}));
    hive->moveKey(kSessions + "\\B", kSessions + "\\BA");
    // Registry names compare without case, so the new name already matches the key being moved;
    // only its spelling changes.
    hive->moveKey(kSessions + "\\BA", kSessions + "\\ba");  // letter case only
    EXPECT_EQ(client.subkeys(kSessions), (std::vector<std::string>{"AB", "ba", "C"}));
}

TEST_F(RegistryWhole, TheNextOpenFinishesACommittedJournalAndUndoesAnother) {
    // The product key holds the version "3.1.0" and, beside it, the copies this test makes.
    const std::wstring product = client.root + L"\\Software\\Veltrane Systems Inc.\\QMV";
    // A writer that died: process id 0 never runs a program.
    auto journal = [&](const std::wstring& name, bool committed, const std::wstring& newName) {
        // ASSERT_EQ returns from this lambda only, not from the test, and needs it to return void.
        HKEY j = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER,
                                  (L"Software\\ZEL Session Manager\\Journal\\" + name).c_str(), 0,
                                  nullptr, 0, KEY_ALL_ACCESS, nullptr, &j, nullptr),
                  ERROR_SUCCESS);
        // Four strings in one REG_MULTI_SZ, each with a letter in front: the product's path, the
        // version's name, the copy's name and a "{zel-old" name. A null ends each string and one
        // more ends the list; they are added as single characters because a literal would be cut
        // at its first null.
        std::wstring step = L"P" + product + L'\0' + L"F3.1.0" + L'\0' + L"N" + newName + L'\0' +
                            L"O{zel-old 0-1-" + name + L"}" + L'\0' + L'\0';
        // The nulls are part of step, so size() counts them already; times two gives bytes.
        RegSetValueExW(j, L"00000000", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(step.data()),
                       static_cast<DWORD>(step.size() * 2));
        const DWORD one = 1;
        // Apart from their names, this value is all that separates the two journals: with it the
        // next open finishes the change, without it the change is undone.
        if (committed)
            RegSetValueExW(j, L"committed", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);
        RegCloseKey(j);
    };
    // Builds a copy as the dead writer would have left it. RegCreateKeyExW also creates the
    // missing parents, so one call makes the copy, its Sessions and Z. The version itself has no
    // session Z, so seeing Z later means the copy took its place.
    auto makeCopy = [&](const std::wstring& newName, const wchar_t* current) {
        HKEY k = nullptr;
        RegCreateKeyExW(HKEY_CURRENT_USER, (product + L"\\" + newName + L"\\Sessions\\Z").c_str(),
                        0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
        RegCloseKey(k);
        // wcslen leaves out the terminator, which the stored size must include: "Z" takes (1 + 1)
        // * 2 = 4 bytes.
        RegSetKeyValueW(HKEY_CURRENT_USER, (product + L"\\" + newName).c_str(), L"CurrentSession",
                        REG_SZ, current, static_cast<DWORD>((wcslen(current) + 1) * 2));
    };
    makeCopy(L"{zel-new 0-1-1}", L"Z");
    journal(L"0-1-1", false, L"{zel-new 0-1-1}");
    // Dropped first, because a plain assignment would open the new hive while this one was still
    // held.
    hive.reset();
    hive = Hive::open(location);  // not committed: the copy goes
    EXPECT_EQ(client.subkeys(kSessions), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_FALSE(anyOurs(client.subkeys("Software\\Veltrane Systems Inc.\\QMV")));

    makeCopy(L"{zel-new 0-1-2}", L"Z");
    journal(L"0-1-2", true, L"{zel-new 0-1-2}");
    hive.reset();
    hive = Hive::open(location);  // committed: the copy takes the version's place
    EXPECT_EQ(client.subkeys(kSessions), (std::vector<std::string>{"Z"}));
    EXPECT_EQ(client.text(kVersion, "CurrentSession"), "Z");
    EXPECT_FALSE(anyOurs(client.subkeys("Software\\Veltrane Systems Inc.\\QMV")));
    HKEY left = nullptr;
    // Once both journals are dealt with, the Journal key itself must be gone, not just the entries
    // in it.
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\ZEL Session Manager\\Journal", 0,
                            KEY_READ, &left),
              ERROR_SUCCESS);
}

TEST_F(RegistryWhole, AnOddLengthStringSurvivesABackupAndRestoreByteForByte) {
    // Another program stored a REG_SZ of five bytes: "ab" and half a character.
    const BYTE odd[] = {'a', 0, 'b', 0, 'c'};
    // The plain API stores a REG_SZ exactly as given, without asking for whole characters or a
    // terminator.
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, (client.root + L"\\" + widen(kSessions + "\\A")).c_str(),
                              L"Odd", REG_SZ, odd, sizeof odd),
              ERROR_SUCCESS);
    auto read = RegKey::open(hive, kSessions + "\\A")->value("Odd");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->type, regSz | kStoredStringForm);
    EXPECT_EQ(read->data, std::vector<uint8_t>(odd, odd + sizeof odd));

    const auto backup = zel::buildBackupText(hive, kVersion);
    ASSERT_TRUE(backup);
    // With the version gone, what is read below can come only from the backup text.
    hive->deleteTree(kVersion);
    zel::importRegFileStreaming(hive, *backup, false, [](const zel::RegFileChange&) {});
    BYTE back[16] = {};
    DWORD type = 0, size = sizeof back;
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, (client.root + L"\\" + widen(kSessions + "\\A")).c_str(),
                            0, KEY_READ, &key),
              ERROR_SUCCESS);
    // RegQueryValueExW returns the stored bytes as they are, where RegGetValueW would add a
    // missing terminator. The buffer has room beyond five bytes, so padding added by the restore
    // would show in size.
    EXPECT_EQ(RegQueryValueExW(key, L"Odd", nullptr, &type, back, &size), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(std::vector<uint8_t>(back, back + size), std::vector<uint8_t>(odd, odd + sizeof odd));
    EXPECT_EQ(client.text(kSessions + "\\B", "Server"), "$OLD");  // the rest came back too
}
