// A thin memory of the hive's outside-change count: the count itself is the store's own (SQLite's
// data version, the registry's change notification), so the check needs no table of our own and
// no write by the programs that change the registry.
#include "store/TStoreChangeCheck.h"
#include "platform/registry/OutsideChanges.h"

namespace zel {

TStoreChangeCheck::TStoreChangeCheck(std::shared_ptr<reg::Hive> hive) : hive_(std::move(hive)) {
    seen_ = reg::outsideChangeCount(*hive_);
}

bool TStoreChangeCheck::changedSinceLastLook() {
    const uint64_t now = reg::outsideChangeCount(*hive_);
    if (now == seen_) return false;
    seen_ = now;
    return true;
}

void TStoreChangeCheck::markSeen() {
    seen_ = reg::outsideChangeCount(*hive_);
}

}  // namespace zel
