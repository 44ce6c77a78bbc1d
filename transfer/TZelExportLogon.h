#pragma once
// Whether copies, drags, exports and mails of a session carry its logon values ("User" and
// "Password"): the DWORD "ExportLogonInfo" in the maker's root key, non-zero = true. A missing
// key or value, a value of another type, or a registry that cannot be read gives false; nothing
// raises. The root key is created when missing (as the explorer expects it to exist).
#include <memory>

#include "platform/registry/Registry.h"

namespace zel {

class TZelExportLogon {
  public:
    static bool readExportLogonInfo();
    static bool readExportLogonInfo(const std::shared_ptr<reg::Hive>& hive);
};

}  // namespace zel
