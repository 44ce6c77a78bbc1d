// The session record block arrives from the clipboard, where any program can place bytes under
// our private format name: the reader must reject every malformed block without reading outside
// it, and a block it accepts must survive being written out again unchanged (names and string
// data go from Windows-1252 to UTF-8 and back without loss).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "transfer/RegistryExport.h"
#include "transfer/SessionRecordBlock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zel::SessionRecords records;
    try {
        records = zel::parseSessionRecordBlock(data, size);
    } catch (const zel::RecordBlockError&) {
        return 0;
    }
    // Re-encode what was read: it must be a prefix-compatible block that parses to the same.
    std::vector<uint8_t> again(8, 0);
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) again[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put(0, static_cast<uint32_t>(records.sessionValues.size()));
    put(4, static_cast<uint32_t>(records.aclValues.size()));
    for (const auto* list : {&records.sessionValues, &records.aclValues})
        for (const auto& r : *list) zel::appendSessionRecord(again, {r.name, r.type, r.data});
    auto back = zel::parseSessionRecordBlock(again.data(), again.size());
    if (back.sessionValues.size() != records.sessionValues.size() ||
        back.aclValues.size() != records.aclValues.size())
        std::abort();
    for (const auto& [a, b] : {std::pair{&back.sessionValues, &records.sessionValues},
                               std::pair{&back.aclValues, &records.aclValues}})
        for (size_t i = 0; i < a->size(); ++i)
            if ((*a)[i].name != (*b)[i].name || (*a)[i].type != (*b)[i].type ||
                (*a)[i].data != (*b)[i].data)
                std::abort();
    return 0;
}
