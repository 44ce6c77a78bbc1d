// The stamp is the contents themselves, length-prefixed, not a hash of them: a session is a few
// dozen values, and a full comparison can never call two different states equal.
#include "store/SessionStamp.h"

namespace zel {

namespace {

void appendField(std::string& out, std::string_view bytes) {
    out += std::to_string(bytes.size());
    out += ':';
    out += bytes;
}

void appendKey(std::string& out, const reg::RegKey& key, std::string_view relative) {
    out += 'K';
    appendField(out, relative);
    for (const reg::RegValue& v : key.values()) {
        out += 'V';
        appendField(out, v.name);
        out += std::to_string(v.type);
        appendField(out,
                    std::string_view(reinterpret_cast<const char*>(v.data.data()), v.data.size()));
    }
    for (const std::string& name : key.subkeyNames())
        if (auto sub = key.openSubkey(name))
            appendKey(out, *sub, std::string(relative) + "\\" + name);
}

}  // namespace

SessionStamp takeSessionStamp(const std::shared_ptr<reg::Hive>& hive, std::string_view keyPath) {
    reg::Hive::ReadTransaction snapshot(*hive);
    auto key = reg::RegKey::open(hive, keyPath);
    if (!key) return std::nullopt;
    std::string out;
    appendKey(out, *key, "");
    return out;
}

}  // namespace zel
