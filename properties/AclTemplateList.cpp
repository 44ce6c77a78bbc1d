// The rules live here rather than in the tab so that they can be exercised without a list view;
// the tab only mirrors the rows this code changes.
#include "properties/AclTemplateList.h"

#include "platform/registry/Registry.h"
#include "platform/text/AsciiText.h"

namespace zel {

// Applies one returned entry to the caller's list and finds the first entry that cannot be stored.
// Both report rows by index into the list as they leave it. Applying may leave two entries for one
// user id when their grants differ, and CheckStorableAcl later reports that pair as a duplicate.
TAclApplyResult ApplyAclEntry(std::vector<TAclEntry>& list, const TAclEntry& returned,
                              std::optional<size_t> selected) {
    TAclApplyResult result;
    // One flag per row names a row once, in list order, even when both steps touch it. The size is
    // taken before the append, so an appended row is told by `appended` alone.
    std::vector<bool> touched(list.size(), false);
    if (selected && *selected < list.size()) {
        TAclEntry& e = list[*selected];
        e.grant = returned.grant;
        e.permission = returned.permission;
        touched[*selected] = true;
    }
    bool matched = false;
    for (size_t i = 0; i < list.size(); ++i) {
        TAclEntry& e = list[i];
        // The selected row already has its new grant here, so it matches whenever its user id
        // does, and nothing is appended then.
        if (!SameTextAscii(e.userId, returned.userId) || !SameTextAscii(e.grant, returned.grant))
            continue;
        e.permission = returned.permission;
        touched[i] = true;
        matched = true;
    }
    for (size_t i = 0; i < touched.size(); ++i)
        if (touched[i]) result.changed.push_back(i);
    if (!matched) {
        list.push_back(returned);
        result.appended = true;
    }
    return result;
}

std::optional<TAclStoreProblem> CheckStorableAcl(const std::vector<TAclEntry>& list) {
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string& id = list[i].userId;
        if (id.empty())
            return TAclStoreProblem{
                i, "Invalid ACL Entry:\r\nAn entry without a User ID cannot be stored.  Please "
                   "delete it."};
        if (id.find('=') != std::string::npos)
            return TAclStoreProblem{i, "Invalid ACL Entry:\r\nThe User ID " + id +
                                           " holds an equals sign, which cannot be stored.  "
                                           "Please delete the entry."};
        // Looking only at earlier rows reports the later of two equals: for the ids A, B, a the
        // problem is at index 2.
        for (size_t j = 0; j < i; ++j)
            if (reg::namesEqual(list[j].userId, id))
                return TAclStoreProblem{
                    i, "Duplicate ACL Entry:\r\nThe list holds more than one entry for the User "
                       "ID " +
                           id +
                           ".  Only one entry per User ID can be stored.  Please delete or "
                           "change one of them."};
    }
    return std::nullopt;
}

}  // namespace zel
