#include "store/TStoreChangeCheck.h"

#include <gtest/gtest.h>

#include "StoreFixture.h"

namespace {

using zel::reg::Hive;
using zel::reg::RegKey;

class StoreChangeCheck : public zeltest::StoreTest {};

TEST_F(StoreChangeCheck, SeesEveryCommitOfAnotherConnectionOnce) {
    auto mine = hive;
    auto other = Hive::open(dir.hive("hive.db"));
    zel::TStoreChangeCheck check(mine);
    // The Windows registry does not say who changed it: there our own changes, and those of a
    // transaction that is not (or never) committed, may be reported too. Outside changes are
    // reported on both.
    const bool exact = !mine->isWindowsRegistry();
    auto expectQuiet = [&](const char* what) {
        const bool changed = check.changedSinceLastLook();
        if (exact) {
            EXPECT_FALSE(changed) << what;
        }
    };
    EXPECT_FALSE(check.changedSinceLastLook()) << "nothing happened yet";

    RegKey::create(other, "\\Software\\A").setString("x", "1");
    EXPECT_TRUE(check.changedSinceLastLook()) << "a value written by another connection";
    EXPECT_FALSE(check.changedSinceLastLook()) << "reported once";

    RegKey::create(mine, "\\Software\\B").setString("y", "2");
    expectQuiet("our own writes are not outside changes");

    {
        Hive::Transaction t(*other);
        RegKey::create(other, "\\Software\\C");
        other->deleteTree("\\Software\\A");
        expectQuiet("not committed yet");
        t.commit();
    }
    EXPECT_TRUE(check.changedSinceLastLook()) << "a committed transaction";

    {
        Hive::Transaction t(*other);
        RegKey::create(other, "\\Software\\D");
    }
    expectQuiet("a rolled-back transaction changes nothing");

    RegKey::create(other, "\\Software\\E");
    check.markSeen();
    EXPECT_FALSE(check.changedSinceLastLook()) << "taken as seen";
    EXPECT_FALSE(check.changedSinceLastLook()) << "nothing since";
}

}  // namespace
