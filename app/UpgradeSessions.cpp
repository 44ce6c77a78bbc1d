// The order of versions is deliberately a text order, as client applications and older releases
// of the utility have always ordered them: with 9.0.0 stored, a new 10.0.0 has no predecessor.
#include "app/UpgradeSessions.h"

#include "store/StringUtils.h"

#include <algorithm>

#include "platform/UiServices.h"
#include "platform/registry/Registry.h"
#include "store/history/RecordedChange.h"

namespace zel {

void UpgradeSessions(const TSessionLocator& locator, const std::shared_ptr<reg::Hive>& hive) {
    if (!locator.namesProduct()) return;
    const std::string productPath = reg::joinPath(kMakerRootKey, locator.productKey());
    auto product = reg::RegKey::open(hive, productPath);
    if (!product) return;
    if (locator.productVersion().empty()) return;
    const std::string next = locator.versionKey();
    // An existing key for the new version ends the work here, so sessions already stored there are
    // not overwritten and the question is not asked again.
    if (product->hasSubkey(next)) return;

    std::vector<std::string> versions;
    for (auto& name : product->subkeyNames())
        if (std::count(name.begin(), name.end(), '.') == 2) versions.push_back(name);
    // The sort and the search must share this order, because lower_bound needs a range sorted by
    // the same comparison.
    auto less = [](const std::string& a, const std::string& b) { return UpperAscii(a) < UpperAscii(b); };
    std::sort(versions.begin(), versions.end(), less);
    // Finds the first version not before the new one, so its left neighbour is the previous
    // version. With 2.5.12, 3.0.0 and 3.2.0 stored and 3.1.0 new, it stops at 3.2.0 and 3.0.0 is
    // copied. A result at begin covers both an empty list and one with only later versions.
    auto at = std::lower_bound(versions.begin(), versions.end(), next, less);
    if (at == versions.begin()) return;
    const std::string previous = *(at - 1);

    if (UpperAscii(Trim(locator.internalName())) != UpperAscii("zelSetupDesk")) {
        const std::string question = "Upgrade previous session information for " +
                                     locator.productKey() + ", from version " + previous +
                                     " to version " + next + "?";
        if (uiServices().messageBox("Upgrade Question", question, MsgIcon::question,
                                    MsgButtons::yesNo) != MsgResult::yes)
            return;
    }
    // Opened only after the user has agreed, so a refusal records no change; commit is reached
    // only when copyTree has not thrown.
    history::RecordedChange change(hive,
                                   "Carry over " + locator.productKey() + " " + previous +
                                       " to " + next,
                                   "upgrade");
    hive->copyTree(reg::joinPath(productPath, previous), reg::joinPath(productPath, next));
    change.commit();
}

}  // namespace zel
