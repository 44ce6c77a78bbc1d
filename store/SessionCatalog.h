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
#include <utility>
#include <vector>

#include "platform/registry/Registry.h"

namespace zel {

// The client products the explorer and `zelsession list` show.
inline constexpr std::array<std::string_view, 8> kKnownClientProducts = {
    "QMV", "BELLWARD", "SCRIVEL", "PORTALIS", "REELSCAN", "BASTIONE", "VISTRA", "KTL"};
bool isKnownClientProduct(std::string_view name);

// Two session names are the same session: equal after trimming both, ignoring case.
bool SameSessionName(std::string_view a, std::string_view b);

// The list columns of one session. The four columns share one string: a version may list
// 100,000 sessions, and one block of text a session costs far less than four.
struct SessionSummaryRow {
    SessionSummaryRow() = default;
    SessionSummaryRow(std::string name, bool isDefault, std::string_view address = {},
                      std::string_view port = {}, std::string_view server = {},
                      std::string_view comment = {})
        : name(std::move(name)), isDefault(isDefault) {
        setColumns(address, port, server, comment);
    }

    std::string name;
    bool isDefault = false;

    std::string_view address() const { return column(0); }
    std::string_view port() const { return column(1); }
    std::string_view server() const { return column(2); }
    std::string_view comment() const { return column(3); }
    void setColumns(std::string_view address, std::string_view port, std::string_view server,
                    std::string_view comment);
    // The four columns are the same (isDefault and the name are not compared).
    bool sameColumns(const SessionSummaryRow& other) const {
        return ends_ == other.ends_ && columns_ == other.columns_;
    }

  private:
    std::string_view column(size_t i) const {
        const size_t begin = i == 0 ? 0 : ends_[i - 1];
        const size_t end = i < ends_.size() ? ends_[i] : columns_.size();
        return std::string_view(columns_).substr(begin, end - begin);
    }
    std::string columns_;
    std::array<uint32_t, 3> ends_{};  // where the address, port and server end in columns_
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
