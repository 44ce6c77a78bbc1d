/*
 * Keeps the cache directory and the running program's path in function-local statics, and builds
 * the places where the program's own files may lie. The getters return references into those
 * statics, so a later setter call changes what a reference taken earlier shows. Stored folders are
 * either empty or end in "/", so that a file name can be appended directly.
 */
#include "app/AppPaths.h"

#include <filesystem>

#include "platform/process/RunProcess.h"

namespace zel {

namespace {

std::string& cache() {
    static std::string dir;
    return dir;
}

struct ProgramPaths {
    std::string file;
    std::string dir;
    void set(const std::string& f) {
        file = f;
        auto parent = std::filesystem::path(f).parent_path().string();
        // A bare file name has no parent and leaves dir empty rather than "/", which would mean
        // the root folder; "/opt/bin/zelConfig" gives "/opt/bin/".
        dir = parent.empty() ? std::string() : parent + "/";
    }
};

ProgramPaths& program() {
    static ProgramPaths p = [] {
        ProgramPaths paths;
        const std::string exe = platform::currentProgramFile();
        if (!exe.empty()) paths.set(exe);
        return paths;
    }();
    return p;
}

}  // namespace

const std::string& CacheDirectory() {
    return cache();
}
void SetCacheDirectory(const std::string& directory) {
    cache() = directory;
    if (!cache().empty() && cache().back() != '/') cache() += '/';
}

const std::string& ProgramDirectory() {
    return program().dir;
}
const std::string& ProgramFile() {
    return program().file;
}
void SetProgramFile(const std::string& path) {
    program().set(path);
}

std::vector<std::string> OwnFileFolders(std::string_view programFolder, OwnFileKind kind) {
    std::string folder(programFolder);
    if (!folder.empty() && folder.back() != '/') folder += '/';
    const char* installed = kind == OwnFileKind::module ? "../lib/zel-session-manager/"
                                                        : "../share/zel-session-manager/";
    return {folder, folder + installed};
}

std::string FindOwnFile(std::string_view programFolder, OwnFileKind kind, std::string_view name) {
    const auto folders = OwnFileFolders(programFolder, kind);
    for (const auto& folder : folders) {
        std::error_code ignored;
        // With an error_code, a folder that cannot be examined counts as not holding the file, so
        // the search goes on instead of throwing.
        if (std::filesystem::exists(folder + std::string(name), ignored))
            return folder + std::string(name);
    }
    return folders.front() + std::string(name);
}

}  // namespace zel
