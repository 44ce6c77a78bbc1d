// An unsettled entry is compared key by key with the registry as it is now.
#include "store/history/UnsettledEntries.h"

#include <algorithm>

#include "store/history/KeyImage.h"

namespace zel::history {

namespace rows = reg::history;

std::optional<uint64_t> currentFingerprint(const std::shared_ptr<reg::Hive>& hive,
                                           const rows::ItemRow& item) {
    // The tree flag picks the kind of image, so that the result can be compared with the
    // before-image stored for the same item.
    auto image = item.tree ? readTreeImage(hive, item.path) : readValuesImage(hive, item.path);
    if (!image) return std::nullopt;
    return fingerprint(*image);
}

void settleUnsettledEntries(const std::shared_ptr<reg::Hive>& hive) {
    for (int64_t id : rows::unsettledEntries(*hive)) {
        const auto items = rows::items(*hive, id, true);
        // One key that differs is enough to keep the entry. An entry without items is dropped,
        // because all_of is true for an empty range.
        const bool asBefore = std::all_of(items.begin(), items.end(), [&](const auto& item) {
            const auto now = currentFingerprint(hive, item);
            // A key that did not exist before matches only while it is still absent.
            if (!item.before) return !now;
            return now && *now == fingerprint(*item.before);
        });
        rows::settleEntry(*hive, id, !asBefore);
    }
}

}  // namespace zel::history
