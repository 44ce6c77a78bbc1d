#pragma once
// Program-wide folders fixed at start-up. The application path engine sets the cache directory
// once; before that it is empty, and writers of per-user files (window context files) then
// write nothing.
#include <string>

namespace zel {

// The cache directory with a trailing "/" (empty until set).
const std::string& CacheDirectory();
void SetCacheDirectory(const std::string& directory);

// The folder of the running program file, with a trailing "/" (the executable's folder; empty
// when it cannot be found).
const std::string& ProgramDirectory();
// The running program file's full path.
const std::string& ProgramFile();
void SetProgramFile(const std::string& path);  // tests

}  // namespace zel
