#pragma once
// Program-wide folders fixed at start-up. The application path engine sets the cache directory
// once; before that it is empty, and writers of per-user files (window context files) then
// write nothing.
#include <string>
#include <string_view>
#include <vector>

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

// The folders, in the order to look, that may hold one of the program's own files: the program's
// folder first (a build tree keeps everything beside the programs), then the installed place
// beside the program's bin folder, "../lib/zel-session-manager" for loadable modules and
// "../share/zel-session-manager" for data. Each with a trailing "/".
enum class OwnFileKind { module, data };
std::vector<std::string> OwnFileFolders(std::string_view programFolder, OwnFileKind kind);
// The first of OwnFileFolders that holds `name`, joined with it; the program folder's when none
// does (so that the caller's error names the first place looked).
std::string FindOwnFile(std::string_view programFolder, OwnFileKind kind, std::string_view name);

}  // namespace zel
