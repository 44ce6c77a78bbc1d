// Read at the moment of every Copy, drag, export and mail, so that an administrator's change of
// the value takes effect at once.
#include "transfer/TZelExportLogon.h"

#include "transfer/RegistryExport.h"

namespace zel {

bool TZelExportLogon::readExportLogonInfo() {
    try {
        return readExportLogonInfo(reg::Hive::current());
    } catch (...) {
        return false;
    }
}

bool TZelExportLogon::readExportLogonInfo(const std::shared_ptr<reg::Hive>& hive) {
    try {
        // Opened, never created: reading must not need the write lock.
        auto root = reg::RegKey::open(hive, kMakerRootKey);
        auto value = root ? root->value("ExportLogonInfo") : std::nullopt;
        if (!value) return false;
        auto number = value->dword();
        return number && *number != 0;
    } catch (...) {
        return false;
    }
}

}  // namespace zel
