#pragma once
// What the registry holds of one session at one moment, as a value that compares: a window that
// edits a session takes it when it reads the session and again before it writes, and so sees
// whether another program changed or deleted the session in between.
//
// Contract
// - takeSessionStamp: every value (name, type, data) of the key and of every key below it, in
//   enumeration order, read in one read transaction; std::nullopt when the key does not exist.
//   Two stamps are equal exactly when those contents are equal (spelling of names included).
// - Registry errors raise reg::RegistryError.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/registry/Registry.h"

namespace zel {

using SessionStamp = std::optional<std::string>;

SessionStamp takeSessionStamp(const std::shared_ptr<reg::Hive>& hive, std::string_view keyPath);

}  // namespace zel
