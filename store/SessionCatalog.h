#pragma once
// What the explorer and `zelsession list` show of the registry, read without changing anything:
// the client products under the maker's root key, the versions of a product, the sessions of a
// version with their list columns, and the version's current session.
//
// Contract
// - Products: subkeys of the maker's root key whose trimmed, upper-cased (ASCII) name is a known
//   client id (kKnownClientProducts) other than the utility's own product key; spelled as stored,
//   in the registry's enumeration order.
// - Versions: subkeys of the product key with exactly two "." (a.b.c).
// - Current session: "CurrentSession" of the version key as text (REG_SZ or REG_EXPAND_SZ, as the
//   registry INI view reads text); empty when the key or the value is missing or the value has
//   another type, so that one damaged value cannot hide a version's sessions.
// - Session names compare as SameSessionName: both trimmed, then without case as the registry
//   compares key names (ASCII and Latin-1 letters).
// - Sessions: subkeys of the version's "Sessions" key in enumeration order, read in one pass.
//   Columns with the session value table's defaults: address "Host_IP_Addr" trimmed, port
//   "TcpIp_Port" as a DWORD (the default when missing or not a 4-byte REG_DWORD), server "Server"
//   trimmed, comment "Comment_Remarks" trimmed and cut to 128 characters. A text value stored
//   with another type shows the default.
// - A missing key gives an empty list. Registry errors raise reg::RegistryError. Nothing here
//   writes: the explorer's "Default" session for an empty version is the explorer's business.

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/Registry.h"

namespace zel {

// The client products the explorer and `zelsession list` show.
inline constexpr std::array<std::string_view, 8> kKnownClientProducts = {
    "QMV", "BELLWARD", "SCRIVEL", "PORTALIS", "REELSCAN", "BASTIONE", "VISTRA", "KTL"};
bool isKnownClientProduct(std::string_view name);

// Two session names are the same session: equal after trimming both, ignoring case.
bool SameSessionName(std::string_view a, std::string_view b);

// The list columns of one session.
struct SessionSummaryRow {
    std::string name;
    bool isDefault = false;
    std::string address;
    std::string port;
    std::string server;
    std::string comment;
};
// The columns from a session's values (any order, names without case).
SessionSummaryRow summarizeSession(std::string name, const std::vector<reg::RegValue>& values);

// "\Software\Veltrane Systems Inc.\" + product + "\" + version (+ "\Sessions").
std::string versionKeyPath(std::string_view product, std::string_view version);
std::string sessionsKeyPath(std::string_view product, std::string_view version);

std::vector<std::string> listProducts(const std::shared_ptr<reg::Hive>& hive,
                                      std::string_view ownProductKey = "SetupDesk");
std::vector<std::string> listVersions(const std::shared_ptr<reg::Hive>& hive,
                                      std::string_view product);
std::string currentSession(const std::shared_ptr<reg::Hive>& hive, std::string_view product,
                           std::string_view version);
std::vector<SessionSummaryRow> listSessions(const std::shared_ptr<reg::Hive>& hive,
                                            std::string_view product, std::string_view version);

}  // namespace zel
