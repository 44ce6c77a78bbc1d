#include "store/RegistryRoutines.h"

#include <stdexcept>

#include "platform/fs/FileSystem.h"
#include "store/SessionValues.h"
#include "store/StringUtils.h"

namespace zel {

bool InitSessionDefaults(TRegIniFile& ini, std::string_view sessionName) {
    std::string name = Trim(sessionName);
    if (!name.empty() && name.back() == '\\') name.pop_back();
    // Registry key names cannot hold "\": such a name would address another key (or, with a
    // leading one, a path from the root).
    if (name.empty() || name.find('\\') != std::string::npos)
        throw std::invalid_argument("Invalid session name: '" + name + "'.");
    for (const std::string& existing : ini.ReadSections())
        if (reg::namesEqual(existing, name)) return false;

    // One transaction: a session interrupted half-way would otherwise lack values that client
    // applications expect (the DWORDs are read without a text fallback).
    reg::Hive::Transaction transaction(*ini.hive());
    const reg::RegKey& open = ini.CurrentKey();
    for (const TSessionValue& v : SessionValues()) {
        if (!v.newSession) continue;
        if (v.kind == TValueKind::dword)
            WriteRegDword(open, name, v.name, static_cast<uint32_t>(SessionDefaultNumber(v.name)));
        else  // text, and flags and numbers as their stored decimal text
            ini.WriteString(name, v.name, v.defaultValue);
    }
    transaction.commit();
    return true;
}

void WriteRegDword(const reg::RegKey& openKey, std::string_view section, std::string_view name,
                   uint32_t value) {
    // A failure is raised rather than ignored: a session number that silently fails to be stored
    // would be reported to the user as saved.
    openKey.createSubkey(section).setDword(name, value);
}

uint32_t ReadRegDword(const reg::RegKey& openKey, std::string_view section, std::string_view name,
                      uint32_t defaultValue) {
    std::optional<reg::RegKey> key;
    try {
        key = openKey.createSubkey(section);
    } catch (const reg::RegistryError& e) {
        // The open key was deleted meanwhile or the hive refuses writes: nothing to read.
        if (e.code() != reg::RegError::keyDeleted && e.code() != reg::RegError::accessDenied) throw;
        return defaultValue;
    }
    auto value = key->value(name);
    if (!value || value->type != reg::regDword) return defaultValue;
    return value->dword().value_or(defaultValue);
}

std::string ReadCurrentSession(const TSessionLocator& locator, std::shared_ptr<reg::Hive> hive) {
    const std::string product = locator.productKey();
    if (product.empty()) return "Default";
    TRegIniFile ini(std::move(hive));
    try {
        if (!ini.OpenKey(std::string(kMakerRootKey) + "\\" + product, true)) return "Default";
    } catch (const reg::RegistryError& e) {
        if (e.code() != reg::RegError::keyDeleted && e.code() != reg::RegError::accessDenied) throw;
        return "Default";
    }
    std::string version = locator.versionKey();
    // An empty version key would make the product key itself the section.
    if (version.empty()) return "Default";
    return ini.ReadString(version, "CurrentSession", "Default");
}

std::string MakeTempFileName(bool raiseOnError) {
    auto fail = [raiseOnError](const char* text) -> std::string {
        if (raiseOnError) throw std::runtime_error(text);
        return std::string();
    };
    const std::string folder = platform::systemTempFolder();
    if (folder.empty() || folder.size() > 260)
        return fail("Cannot establish temporary directory path.");
    try {
        return platform::createPrivateTempFile(folder, "zel");
    } catch (const platform::FileError&) {
        return fail("Cannot create temporary file in temporary directory path.");
    }
}

}  // namespace zel
