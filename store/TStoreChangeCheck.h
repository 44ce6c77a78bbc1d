#pragma once
// The cheap "has anything changed?" question a window asks of the registry on a timer, before
// it pays for a full read of what it shows.
//
// Contract
// - changedSinceLastLook(): true when another connection to the hive's file (another program,
//   or another Hive on the same file) committed a change since the previous call or since
//   construction; false otherwise. Changes made through the same Hive are not reported: their
//   maker shows them itself (on the Windows registry, which does not say who made a change, they
//   may be: see platform/registry/OutsideChanges.h). A false answer costs no read of the
//   registry's keys.
// - The hive is shared, and lives as long as this object. Registry errors raise
//   reg::RegistryError.
#include <cstdint>
#include <memory>

#include "platform/registry/Registry.h"

namespace zel {

class TStoreChangeCheck {
  public:
    explicit TStoreChangeCheck(std::shared_ptr<reg::Hive> hive);

    bool changedSinceLastLook();
    // Takes the present state as seen without reporting it (after a full read of one's own).
    void markSeen();
    const std::shared_ptr<reg::Hive>& hive() const { return hive_; }

  private:
    std::shared_ptr<reg::Hive> hive_;
    uint64_t seen_ = 0;
};

}  // namespace zel
