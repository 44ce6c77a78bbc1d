// The limits sit beside the utility's window settings, which an administrator already deploys
// per version of the utility.
#include "app/HistorySettings.h"

#include "app/OwnVersion.h"
#include "store/TRegIniFile.h"

namespace zel {

namespace {

int64_t readLimit(const TRegIniFile& ini, const std::string& window, const char* name,
                  int64_t fallback) {
    // A value of another type (written by hand or by another program) keeps the default, as
    // the window settings beside it do.
    try {
        return ini.ReadInteger(window, name, static_cast<int32_t>(fallback));
    } catch (const reg::RegistryError& e) {
        if (e.code() != reg::RegError::invalidData) throw;
        return fallback;
    }
}

}  // namespace

history::HistoryRetention ReadHistoryRetention(const std::shared_ptr<reg::Hive>& hive) {
    history::HistoryRetention retention;
    const std::string version = OwnVersionKeyPath();
    if (!hive || version.empty()) return retention;
    const TRegIniFile ini(hive);
    const std::string window = version + "\\Window";
    retention.entries = readLimit(ini, window, "HistoryEntries", retention.entries);
    retention.days = readLimit(ini, window, "HistoryDays", retention.days);
    return retention;
}

void ApplyHistorySettings(const std::shared_ptr<reg::Hive>& hive) {
    history::setHistoryRetention(ReadHistoryRetention(hive));
}

}  // namespace zel
