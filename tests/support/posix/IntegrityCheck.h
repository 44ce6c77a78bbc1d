#pragma once
// SQLite's own check of a hive file, made on a connection of its own that only reads: "ok" when
// the file is sound, else SQLite's findings (or "cannot open").
#include <string>

namespace zeltest {

std::string integrityCheck(const std::string& file);

}  // namespace zeltest
