/*
 * Holds the single settings object and the upgrade hook in function-local statics; the hook slot
 * is never null, so creation calls it without a test.
 */
#include "app/ProgramSettings.h"

#include "app/OwnVersion.h"
#include "store/RegistryRoutines.h"

namespace zel {

namespace {

void noUpgrade(const TSessionLocator&, const std::shared_ptr<reg::Hive>&) {}

TUpgradeSessionsHook& hookSlot() {
    static TUpgradeSessionsHook hook = &noUpgrade;
    return hook;
}

std::unique_ptr<TIni>& settingsSlot() {
    static std::unique_ptr<TIni> settings;
    return settings;
}

}  // namespace

void SetUpgradeSessionsHook(TUpgradeSessionsHook hook) {
    hookSlot() = hook ? hook : &noUpgrade;
}

TUpgradeSessionsHook UpgradeSessionsHook() {
    return hookSlot();
}

TIni& CreateProgramSettings(std::shared_ptr<reg::Hive> hive) {
    // Released first, so that the old object's destructor has run before the new one reads the
    // registry.
    ReleaseProgramSettings();
    const TSessionLocator own = OwnVersionInfo();
    auto settings = std::make_unique<TIni>(hive, own);
    settings->SetLazyWrite(false);

    if (const std::string versionPath = own.versionKeyPath(); !versionPath.empty()) {
        // Must come before OpenKey, which creates the version key: UpgradeSessions returns at once
        // when that key already exists.
        hookSlot()(own, hive);
        settings->OpenKey(versionPath + "\\Sessions", true);
        settings->SetSection(ReadCurrentSession(own, hive));
    }
    // Installed last, so an exception above leaves ProgramSettings() null.
    settingsSlot() = std::move(settings);
    return *settingsSlot();
}

TIni* ProgramSettings() {
    return settingsSlot().get();
}

void ReleaseProgramSettings() {
    settingsSlot().reset();
}

}  // namespace zel
