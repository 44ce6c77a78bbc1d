#pragma once
// Whether other connections changed the hive file: the cheap question a window asks on a timer
// before it re-reads what it shows.
//
// Contract
// - outsideChangeCount(hive): a number that changes whenever another connection to the file
//   (another program, or another Hive opened on the same file) has committed a change since it
//   was last asked, and stays the same otherwise. Changes made through this Hive do not move it.
//   Inside a ReadTransaction it describes that snapshot. Reads no key; raises RegistryError
//   only when the file itself fails.
#include <cstdint>

#include "platform/registry/Registry.h"

namespace zel::reg {

uint64_t outsideChangeCount(Hive& hive);

}  // namespace zel::reg
