#pragma once
// What the explorer lists, read without changing anything: the client products under the maker's
// root key, the versions of a product, and the sessions of a version with their summary.
//
// Contract
// - Products: subkeys of the root whose trimmed, upper-cased name is a known client id ("QMV",
//   "BELLWARD", "SCRIVEL", "PORTALIS", "REELSCAN", "BASTIONE", "VISTRA", "KTL") other than the
//   utility's own product key; spelled as stored, in enumeration order.
// - Versions: subkeys of the product key with exactly two "." (a.b.c).
// - Sessions: subkeys of the version's "Sessions" key; the default is the one whose name equals
//   "CurrentSession" of the version key after trimming, without regard to case. Summary as the
//   explorer shows it: address "Host_IP_Addr" trimmed (default 0.0.0.0), port "TcpIp_Port" as a
//   DWORD (default 1024 when missing or not a 4-byte DWORD), server "Server" trimmed, comment
//   "Comment_Remarks" trimmed and cut to 128 characters.
// - A missing key gives an empty list. Registry errors raise reg::RegistryError. Unlike the
//   explorer, listing never creates a "Default" session in an empty version.
#include <memory>
#include <string>
#include <vector>

#include "platform/registry/Registry.h"

namespace zel {

struct SessionSummaryRow {
    std::string name;
    bool isDefault = false;
    std::string address;
    std::string port;
    std::string server;
    std::string comment;
};

bool isKnownClientProduct(std::string_view name);
std::vector<std::string> listProducts(const std::shared_ptr<reg::Hive>& hive,
                                      std::string_view ownProductKey = "SetupDesk");
std::vector<std::string> listVersions(const std::shared_ptr<reg::Hive>& hive,
                                      std::string_view product);
std::vector<SessionSummaryRow> listSessions(const std::shared_ptr<reg::Hive>& hive,
                                            std::string_view product, std::string_view version);

}  // namespace zel
