#pragma once
// The list of the Default Subvolume tab: the entries of the default-subvolume ACL template in list
// order, and the rules by which an entry returned from the ACL entry dialog changes it.
//
// Contract
// - Plain data: the tab keeps its list view and this list in step (same rows, same order).
// - ApplyAclEntry takes one entry as the ACL entry dialog returned it (after OK or Apply):
//     1. With `selected` (Modify or a double click on that row), the selected entry takes the
//        returned grant and permission; its user id stays.
//     2. Every entry whose user id and grant equal the returned ones (ASCII letters without case)
//        takes the returned permission.
//     3. When no entry matched in 2, the returned entry is appended.
//   The result names the rows it changed, in list order, and whether it appended one (the last
//   row). A `selected` index outside the list is ignored.
// - CheckStorableAcl finds the first entry that the "DefaultACLs" subkey cannot hold as the list
//   shows it: an empty user id, a user id with "=" (the settings object passes entries as
//   name=value lines), or a second entry for a user id (the subkey has one value per name, and
//   value names compare without case). Nothing of the list is lost silently: the tab refuses OK
//   with the problem's message.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "store/TSessionRecord.h"

namespace zel {

struct TAclApplyResult {
    std::vector<size_t> changed;  // rows whose grant or permission were set, in list order
    bool appended = false;        // a row was appended at the end
};

TAclApplyResult ApplyAclEntry(std::vector<TAclEntry>& list, const TAclEntry& returned,
                              std::optional<size_t> selected = std::nullopt);

struct TAclStoreProblem {
    size_t index = 0;     // the row to show
    std::string message;  // the error box's text
};

std::optional<TAclStoreProblem> CheckStorableAcl(const std::vector<TAclEntry>& list);

}  // namespace zel
