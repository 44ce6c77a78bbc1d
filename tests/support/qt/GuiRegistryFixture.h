#pragma once
// The program as the GUI tests run it: a real hive in a temporary folder (the current hive), the
// cache directory in the same folder, the utility's own version, scripted message boxes, a mail
// system of the fixture's choosing and a program-wide mail check of the test's own, not yet asked.
// A fixture derives from GuiRegistryTest, names its mail system, and closes its windows in
// closeWindows(); everything set up here is put back in TearDown, after the windows are closed.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "app/AppPaths.h"
#include "app/OwnVersion.h"
#include "app/ProgramSettings.h"
#include "platform/qt/TimeZoneList.h"
#include "platform/registry/Registry.h"
#include "store/MakerRootKey.h"
#include "store/TSessionLocator.h"
#include "support/RecordingMailBackend.h"
#include "support/ScriptedUiServices.h"
#include "support/TempDir.h"
#include "transfer/Mail.h"
#include "transfer/qt/TMailClientCheck.h"

// Readable failures for Qt strings.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '{';
    for (const auto& s : l) *os << " \"" << s.toStdString() << '"';
    *os << " }";
}

namespace zeltest {

inline std::string sessionsPath(const std::string& product, const std::string& version) {
    return std::string(zel::kMakerRootKey) + "\\" + product + "\\" + version + "\\Sessions";
}
inline std::string sessionPath(const std::string& product, const std::string& version,
                               const std::string& session) {
    return sessionsPath(product, version) + "\\" + session;
}

class GuiRegistryTest : public ::testing::Test {
  public:
    // busyTimeoutMs: how long the hive's connection waits for another writer.
    explicit GuiRegistryTest(int busyTimeoutMs = 5000) : busyTimeoutMs_(busyTimeoutMs) {}

    void SetUp() override {
        hive = zel::reg::Hive::open(dir.file("registry.db"), busyTimeoutMs_);
        zel::reg::Hive::setCurrent(hive);
        zel::SetCacheDirectory(dir.file("cache"));
        std::filesystem::create_directories(dir.file("cache"));
        zel::TSessionLocator own;
        own.setInternalName("zelSetupDesk");
        own.setProductVersion("3.1.0.1");
        own.setFileDescription("ZEL Session Manager");
        zel::SetOwnVersionInfo(own);
        // No mail system unless the test installs one: the machine's own must not decide.
        zel::setMapiBackend(&mailBackend());
        newProgramRun();
    }
    void TearDown() override {
        for (const auto& m : ui.messages) std::cerr << "message: " << m.text << "\n";
        closeWindows();
        zel::TMailClientCheck::setProgram(nullptr);
        mailCheck.reset();
        if (programSettings_) zel::ReleaseProgramSettings();
        programSettings_ = false;
        zel::reg::Hive::setCurrent(nullptr);
        zel::SetCacheDirectory("");
        zel::setMapiBackend(nullptr);
    }

    // A program-wide mail check of its own, not yet asked, as when the program starts: a window
    // sees no answer kept for an earlier test, or for an earlier case of a table whose rows stand
    // for different machines. probe: empty = the installed backend.
    void newProgramRun(zel::TMailClientCheck::Probe probe = {}) {
        zel::TMailClientCheck::setProgram(nullptr);
        mailCheck = std::make_unique<zel::TMailClientCheck>(std::move(probe));
        zel::TMailClientCheck::setProgram(mailCheck.get());
    }

    // The zone list and the program-wide settings object on the hive, as the Properties dialog
    // needs them; released in TearDown.
    void useProgramSettings() {
        zel::LoadSystemTimeZones();
        zel::CreateProgramSettings(hive);
        programSettings_ = true;
    }

    static std::string sessionsPath(const std::string& product, const std::string& version) {
        return zeltest::sessionsPath(product, version);
    }
    static std::string sessionPath(const std::string& product, const std::string& version,
                                   const std::string& session) {
        return zeltest::sessionPath(product, version, session);
    }

    TempDir dir;
    std::shared_ptr<zel::reg::Hive> hive;
    ScriptedUiServices ui;
    zel::TSessionLocator locator;
    std::unique_ptr<zel::TMailClientCheck> mailCheck;

  protected:
    // The mail system the program is given in SetUp (a member of the fixture).
    virtual RecordingMailBackend& mailBackend() = 0;
    // Closes (destroys) the fixture's windows before the program's set-up is put back.
    virtual void closeWindows() {}

  private:
    int busyTimeoutMs_;
    bool programSettings_ = false;
};

}  // namespace zeltest
