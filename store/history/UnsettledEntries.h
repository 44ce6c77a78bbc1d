#pragma once
// History entries whose writer was killed between writing them and marking them done, which
// can happen where the history is not part of the hive's own transaction (the Windows registry):
// each is kept when its change took place and dropped when it did not.
//
// Contract
// - settleUnsettledEntries() drops such an entry when every key it touched holds now exactly
//   what its before-image says (does not exist, for a key that did not exist before), and keeps
//   it otherwise. The hive's own recovery of the killed writer has run by then (Hive::open), so
//   the registry holds either the whole change or none of it. SessionHistory and RecordedChange
//   call it before they read or write the history; it writes nothing else.
// - currentFingerprint() is the fingerprint of what an item's key holds now (nothing when the
//   key does not exist), comparable with the item's before-image and after-fingerprint.
// - Errors: reg::RegistryError from the hive.
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/registry/HistoryTables.h"
#include "platform/registry/Registry.h"

namespace zel::history {

std::optional<uint64_t> currentFingerprint(const std::shared_ptr<reg::Hive>& hive,
                                           const reg::history::ItemRow& item);

void settleUnsettledEntries(const std::shared_ptr<reg::Hive>& hive);

}  // namespace zel::history
