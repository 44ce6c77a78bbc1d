// A session read while another connection saves it: the read sees one committed state. Only the
// hive file gives reads a snapshot (the Windows registry has none), hence a POSIX test.
#include "store/TSessionRecord.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "store/StoreFixture.h"
#include "store/TIni.h"

using namespace zel;

namespace {

const std::string kSessions = "\\Software\\Veltrane Systems Inc.\\BASTIONE\\3.1.0\\Sessions";
const std::string kSession = kSessions + "\\S1";

using SessionReadSnapshotTest = zeltest::StoreTest;

TEST_F(SessionReadSnapshotTest, ReadWhileAnotherConnectionSavesSeesOneState) {
    // Another connection saves the session over and over, the first and a late value of the
    // read together in one transaction: every read must give both from the same save.
    TIni ini{hive}, settings{hive};
    ASSERT_TRUE(ini.OpenKey(kSessions, true) && settings.OpenKey(kSessions, true));
    auto key = reg::RegKey::create(hive, kSession);
    key.setString("Comment_Remarks", "first");
    key.setString("Collector", "first");
    auto other = reg::Hive::open(hive->fileName());
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        auto saved = *reg::RegKey::open(other, kSession);
        for (int n = 0; !stop; ++n) {
            reg::Hive::Transaction save(*other);
            saved.setString("Comment_Remarks", "save " + std::to_string(n));
            saved.setString("Collector", "save " + std::to_string(n));
            save.commit();
        }
    });
    for (int i = 0; i < 300; ++i) {
        const TSessionRecord r = readSession(ini, settings, "S1");
        if (r.Comment_Remarks != r.Collector) {
            ADD_FAILURE() << r.Comment_Remarks << " read with " << r.Collector;
            break;
        }
    }
    stop = true;
    writer.join();
}

}  // namespace
