// Each shape of change the program makes, recorded, undone and redone: the backup of the maker's
// keys after the undo is the one before the change, byte for byte, and after the redo the one
// after it.
#include "store/history/SessionHistory.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/registry/HistoryTables.h"
#include "store/MakerRootKey.h"
#include "store/history/HistoryRetention.h"
#include "store/history/RecordedChange.h"
#include "support/TempDir.h"
#include "transfer/RegistryBackup.h"

namespace {

using namespace zel;
using zel::history::RecordedChange;
using zel::history::SessionHistory;

const std::string kVersion = std::string(kMakerRootKey) + "\\QMV\\3.1.0";
const std::string kSessions = kVersion + "\\Sessions";

// Gives each test its own hive file with three sessions under one product version, Default as the
// current session, and a subkey below Fred so that deletes, moves and restores have a tree to
// carry and not just values.
class SessionHistoryTest : public ::testing::Test {
  protected:
    // Must stay declared before hive: members are built in this order and the hive's path comes
    // from dir. They are destroyed in reverse, so the fixture lets go of the hive before the
    // directory goes.
    zeltest::TempDir dir;
    std::shared_ptr<reg::Hive> hive = reg::Hive::open(dir.hive("hive.db"));

    void SetUp() override {
        for (const char* name : {"Default", "Fred", "Mary"}) {
            auto key = reg::RegKey::create(hive, kSessions + "\\" + name);
            // The last part is the first letter of the session's name, so Fred gets 10.0.0.F. The
            // restore tests look for that text to know that the values are Fred's own.
            key.setString("Host_IP_Addr", std::string("10.0.0.") + name[0]);
            key.setDword("TcpIp_Port", 7000);
            key.setBinary("Odd", {0, 1, 2});
        }
        reg::RegKey::create(hive, kVersion).setString("CurrentSession", "Default");
        reg::RegKey::create(hive, kSessions + "\\Fred\\DefaultACLs").setString("1", "a");
    }

    // One comparison of this text covers every session, the version keys and other products of the
    // maker. When there is no backup to give, the marker takes its place, so that such a state can
    // still be compared with the others.
    std::string backup() {
        return buildBackupTextUtf8(hive, kMakerRootKey).value_or("<missing>");
    }
};

// The name serves twice: as the trace of a failing shape and as the description recorded with its
// entry, which the test reads back from nextUndo and nextRedo.
struct Shape {
    const char* name;
    std::function<void(const std::shared_ptr<reg::Hive>&)> change;
};

TEST_F(SessionHistoryTest, UndoGivesBackTheStateBeforeAndRedoTheStateAfter) {
    const std::vector<Shape> shapes = {
        {"new", [](auto h) { reg::RegKey::create(h, kSessions + "\\New").setDword("A", 1); }},
        {"rename", [](auto h) {
             // The moved key and the value that names it change in one entry, so a single undo has
             // to put both back.
             h->moveKey(kSessions + "\\Default", kSessions + "\\Boss");
             reg::RegKey::create(h, kVersion).setString("CurrentSession", "Boss");
         }},
        {"delete", [](auto h) {
             reg::RegKey::create(h, kSessions).deleteSubkeyTree("Fred");
             reg::RegKey::create(h, kSessions).deleteSubkeyTree("Mary");
         }},
        {"default", [](auto h) { reg::RegKey::create(h, kVersion).setString("CurrentSession", "Mary"); }},
        {"paste over", [](auto h) {
             // The key is deleted and made again within one change. Undo must bring back the old
             // Mary with TcpIp_Port and Odd, which the new key lacks, and also remove the fifty
             // keys added beside it.
             h->deleteTree(kSessions + "\\Mary");
             auto key = reg::RegKey::create(h, kSessions + "\\Mary");
             key.setString("Host_IP_Addr", "10.9.9.9");
             for (int i = 0; i < 50; ++i)
                 reg::RegKey::create(h, kSessions + "\\P" + std::to_string(i)).setDword("N", i);
         }},
        {"properties", [](auto h) {
             // One value is overwritten, one deleted and one added, the three ways in which a
             // key's values can differ between the two states.
             auto key = *reg::RegKey::open(h, kSessions + "\\Fred");
             key.setString("Host_IP_Addr", "10.1.1.1");
             key.deleteValue("Odd");
             key.setString("Comment_Remarks", "new");
         }},
        {"upgrade", [](auto h) {
             h->copyTree(kVersion, std::string(kMakerRootKey) + "\\QMV\\3.2.0");
         }},
        {"move to another version", [](auto h) {
             h->moveKey(kSessions + "\\Fred",
                        std::string(kMakerRootKey) + "\\BELLWARD\\1.0.0\\Sessions\\Fred");
         }},
        {"import that drops the product", [](auto h) {
             // Sessions\Only lies below the product that was just dropped, so undo has to remove a
             // new key inside the same tree that it brings back.
             h->deleteTree(std::string(kMakerRootKey) + "\\QMV");
             reg::RegKey::create(h, kSessions + "\\Only").setString("Server", "\\S");
         }},
        {"import that drops everything", [](auto h) { h->deleteTree("\\Software"); }},
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.name);
        const std::string a = backup();
        int64_t id = 0;
        {
            // The inner block ends the recorded change before the history is read and undone; the
            // id is kept outside it for the checks that follow.
            RecordedChange change(hive, shape.name, "test");
            shape.change(hive);
            change.commit();
            id = change.entryId();
        }
        ASSERT_NE(id, 0);
        const std::string b = backup();
        // A shape that changed nothing would pass the comparisons below without testing anything.
        ASSERT_NE(a, b);
        SessionHistory history(hive);
        ASSERT_TRUE(history.nextUndo());
        EXPECT_EQ(history.nextUndo()->entry, id);
        // Nothing has written to the hive since the commit, so no session may be named as changed
        // from outside.
        EXPECT_TRUE(history.changedSince(id).empty());
        history.undo();
        EXPECT_EQ(backup(), a);
        ASSERT_TRUE(history.nextRedo());
        EXPECT_EQ(history.nextRedo()->what, shape.name);
        history.redo();
        EXPECT_EQ(backup(), b);
        // Undone again, so that the next shape starts from the fixture.
        EXPECT_EQ(history.nextUndo()->what, shape.name);
        history.undo();
        EXPECT_EQ(backup(), a);
    }
}

// The first change leaves its block without a commit, so its destructor takes the deletion back
// and Fred is still there.
TEST_F(SessionHistoryTest, AChangeThatRollsBackLeavesNoEntry) {
    {
        RecordedChange change(hive, "Delete 1 session", "delete");
        reg::RegKey::create(hive, kSessions).deleteSubkeyTree("Fred");
    }
    EXPECT_TRUE(hive->keyExists(kSessions + "\\Fred"));
    EXPECT_TRUE(SessionHistory(hive).list().empty());
    // Nothing touched: no entry either.
    RecordedChange nothing(hive, "Properties of Fred", "properties");
    nothing.commit();
    // An id of 0 means that no entry was made, which is why other tests assert a non-zero id
    // before they use one.
    EXPECT_EQ(nothing.entryId(), 0);
}

TEST_F(SessionHistoryTest, AnOutsideChangeIsNamedBeforeAnUndoAndALaterEntryToo) {
    int64_t first = 0;
    {
        RecordedChange change(hive, "Properties of Fred", "properties");
        reg::RegKey::open(hive, kSessions + "\\Fred")->setString("Server", "\\A");
        change.commit();
        first = change.entryId();
    }
    // Another program (no entry) changes Fred again.
    reg::RegKey::open(hive, kSessions + "\\Fred")->setString("Server", "\\B");
    SessionHistory history(hive);
    // The entry left Server as \A and the unrecorded write made it \B. The difference between the
    // hive and the state the entry left is what gives Fred away, reported as product, version and
    // session.
    EXPECT_EQ(history.changedSince(first), std::vector<std::string>{"QMV 3.1.0 Fred"});
    {
        RecordedChange change(hive, "Set As Default", "default");
        reg::RegKey::open(hive, kVersion)->setString("CurrentSession", "Fred");
        change.commit();
    }
    // Setting the default writes CurrentSession in the version's key only. It mentions Fred as a
    // value but does not touch Fred's key, so it is no later entry for the first one.
    EXPECT_TRUE(history.laterEntriesTouching(first).empty());
    int64_t later = 0;
    {
        RecordedChange change(hive, "Delete 1 session", "delete");
        reg::RegKey::open(hive, kSessions)->deleteSubkeyTree("Fred");
        change.commit();
        later = change.entryId();
    }
    EXPECT_EQ(history.laterEntriesTouching(first), std::vector<int64_t>{later});
}

TEST_F(SessionHistoryTest, DeletedSessionsAreListedAndRestoredUnderTheirOwnOrANewName) {
    {
        RecordedChange change(hive, "Rename", "rename");
        hive->moveKey(kSessions + "\\Mary", kSessions + "\\Maria");
        change.commit();
    }
    {
        RecordedChange change(hive, "Delete 1 session", "delete");
        reg::RegKey::open(hive, kSessions)->deleteSubkeyTree("Fred");
        change.commit();
    }
    SessionHistory history(hive);
    // The product is asked for in lower case although the key is QMV: the lookup must ignore case.
    auto deleted = history.deletedSessions("qmv", "3.1.0");
    ASSERT_EQ(deleted.size(), 1u);  // the rename is no deletion
    EXPECT_EQ(deleted[0].name, "Fred");
    EXPECT_EQ(deleted[0].what, "Delete 1 session");
    ASSERT_FALSE(deleted[0].values.empty());
    EXPECT_EQ(deleted[0].values[0].text(), "10.0.0.F");

    const std::string before = buildBackupText(hive, kSessions + "\\Fred").value_or("");
    EXPECT_TRUE(before.empty());
    // With the old name in use again, a restore that gives no new name has to throw and not merge
    // into the existing key.
    reg::RegKey::create(hive, kSessions + "\\Fred");  // taken meanwhile
    EXPECT_THROW(history.restore(deleted[0].entry, deleted[0].seq), history::HistoryError);
    // The refused names hold a backslash, a slash or a leading space, and the last one is 31
    // characters long.
    for (const char* bad : {"Fred\\Sub", "a/b", " Fred2", "A name of thirty-one characters"})
        EXPECT_THROW(history.restore(deleted[0].entry, deleted[0].seq, bad), history::HistoryError)
            << bad;
    history.restore(deleted[0].entry, deleted[0].seq, "Fred2");
    auto restored = reg::RegKey::open(hive, kSessions + "\\Fred2");
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->value("Host_IP_Addr")->text(), "10.0.0.F");
    // The subkey shows that the whole tree below the session was restored, not just the values of
    // its top key.
    EXPECT_TRUE(restored->openSubkey("DefaultACLs"));
    // The session came back as Fred2, so the recorded state of Fred is still found in the entry
    // that deleted it, whatever the case of the name asked for.
    auto found = history.findSessionState("QMV", "3.1.0", "fred");
    EXPECT_EQ(found.first, deleted[0].entry);
}

TEST_F(SessionHistoryTest, SeveralDeletedSessionsComeBackAsOneEntryOrNotAtAll) {
    {
        RecordedChange change(hive, "Delete 2 sessions", "delete");
        auto sessions = reg::RegKey::open(hive, kSessions);
        sessions->deleteSubkeyTree("Fred");
        sessions->deleteSubkeyTree("Mary");
        change.commit();
    }
    SessionHistory history(hive);
    const auto deleted = history.deletedSessions("QMV", "3.1.0");
    ASSERT_EQ(deleted.size(), 2u);
    const std::string gone = backup();

    // The second name is taken: the first session does not come back on its own either.
    reg::RegKey::create(hive, kSessions + "\\Mary").setDword("New", 1);
    const std::string taken = backup();
    const size_t entries = history.list().size();
    // An empty name asks for the session's own name. The call must fail as a whole: the backup and
    // the number of entries are both compared with those taken just before.
    EXPECT_THROW(history.restore({{deleted[0].entry, deleted[0].seq, ""},
                                  {deleted[1].entry, deleted[1].seq, ""}}),
                 history::HistoryError);
    EXPECT_EQ(backup(), taken);
    EXPECT_EQ(history.list().size(), entries);

    // Deleted directly, without a RecordedChange, so the hive is again in the state held in gone
    // and no entry is added.
    reg::RegKey::open(hive, kSessions)->deleteSubkeyTree("Mary");
    // The names are read from the list, so the checks after the restore do not depend on which of
    // the two sessions is listed first.
    const std::string name0 = deleted[0].name, name1 = deleted[1].name;
    const int64_t made = history.restore({{deleted[0].entry, deleted[0].seq, ""},
                                          {deleted[1].entry, deleted[1].seq, "Again"}});
    ASSERT_NE(made, 0);
    EXPECT_EQ(history.entry(made)->what, "Restore 2 sessions");
    EXPECT_TRUE(hive->keyExists(kSessions + "\\" + name0));
    EXPECT_TRUE(hive->keyExists(kSessions + "\\Again"));
    EXPECT_FALSE(hive->keyExists(kSessions + "\\" + name1));
    // One undo removes both restored sessions, which it could not do if each had an entry of its
    // own.
    history.undo();
    EXPECT_EQ(backup(), gone);
}

TEST_F(SessionHistoryTest, RetentionKeepsTheNewestEntriesOrTheYoungOnes) {
    // The first number limits the count: of Change 0 to Change 5 only 3, 4 and 5 stay, and the
    // list begins with the newest.
    history::setHistoryRetention({3, 0});
    for (int i = 0; i < 6; ++i) {
        RecordedChange change(hive, "Change " + std::to_string(i), "properties");
        reg::RegKey::open(hive, kSessions + "\\Fred")->setDword("N", i);
        change.commit();
    }
    auto list = SessionHistory(hive).list();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.front().what, "Change 5");
    // With an age given as well, an entry beyond the count goes only when it is also old enough.
    // The three left from before and Change 6 therefore make four.
    history::setHistoryRetention({3, 90});
    {
        RecordedChange change(hive, "Change 6", "properties");
        reg::RegKey::open(hive, kSessions + "\\Fred")->setDword("N", 6);
        change.commit();
    }
    EXPECT_EQ(SessionHistory(hive).list().size(), 4u);  // all young: none goes
    // The call names no hive, so the limit would otherwise outlast this test's fixture and could
    // prune entries that other tests count.
    history::setHistoryRetention({});
}

TEST_F(SessionHistoryTest, ListingsNarrowToAProductVersionOrSession) {
    {
        RecordedChange change(hive, "Delete 1 session", "delete");
        reg::RegKey::open(hive, kSessions)->deleteSubkeyTree("Mary");
        change.commit();
    }
    {
        RecordedChange change(hive, "New", "new");
        // Creating the deepest key makes the missing product, version and Sessions keys on the
        // way, and the entry records these too.
        reg::RegKey::create(hive, std::string(kMakerRootKey) + "\\VISTRA\\1.0.0\\Sessions\\X");
        change.commit();
    }
    SessionHistory history(hive);
    EXPECT_EQ(history.list().size(), 2u);
    EXPECT_EQ(history.list("qmv").size(), 1u);
    EXPECT_EQ(history.list("QMV", "3.1.0", "MARY").size(), 1u);
    // Fred was in the hive all along but no entry touched it, so narrowing to it gives an empty
    // list.
    EXPECT_EQ(history.list("QMV", "3.1.0", "Fred").size(), 0u);
    auto vistra = history.list("VISTRA");
    ASSERT_EQ(vistra.size(), 1u);
    // The new product, version and Sessions keys count as touched, and the session.
    ASSERT_FALSE(vistra[0].keys.empty());
    // The session is the deepest key made, and it comes last in the entry's keys.
    EXPECT_EQ(vistra[0].keys.back().displayName(), "VISTRA 1.0.0 X");
}

}  // namespace
