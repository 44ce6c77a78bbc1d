#pragma once
// Whether other programs changed the registry: the cheap question a window asks on a timer
// before it re-reads what it shows.
//
// Contract
// - outsideChangeCount(hive): a number that changes whenever another connection (another
//   program, or another Hive on the same location) has committed a change since it was last
//   asked, and stays the same otherwise. Reads no key; raises RegistryError only when the store
//   itself fails.
// - POSIX (the hive file): exact. Changes made through this Hive do not move it; inside a
//   ReadTransaction it describes that snapshot.
// - Win32 (the registry): it counts the changes the registry announced below the hive's root
//   (RegNotifyChangeKeyValue on the whole tree: keys added, removed or renamed, values written
//   or deleted) since the previous call. The registry does not say who made a change, so changes
//   made through this Hive move it too, and so do the hidden keys of a Transaction that is still
//   open or was rolled back: a caller may re-read once for nothing, but never misses a change.
//   The first call arms the watch and moves nothing. Where the registry refuses a watch, every
//   call moves it.
#include <cstdint>

#include "platform/registry/Registry.h"

namespace zel::reg {

uint64_t outsideChangeCount(Hive& hive);

}  // namespace zel::reg
