// The Windows registry has no place for our history beside the tree; until it has a file of its
// own, nothing is kept there.
#include "platform/registry/HistoryTables.h"

namespace zel::reg::history {

bool available(Hive&) {
    return false;
}
int64_t addEntry(Hive&, const EntryRow&) {
    return 0;
}
void addItem(Hive&, const ItemRow&) {}
void setAfterHash(Hive&, int64_t, int64_t, std::optional<uint64_t>) {}
void setItemCount(Hive&, int64_t, int64_t) {}
void deleteEntry(Hive&, int64_t) {}
int64_t prune(Hive&, int64_t, int64_t) {
    return 0;
}
std::vector<EntryRow> entries(Hive&) {
    return {};
}
std::optional<EntryRow> entry(Hive&, int64_t) {
    return std::nullopt;
}
std::vector<ItemRow> items(Hive&, int64_t, bool) {
    return {};
}
std::vector<ItemRow> itemsBelow(Hive&, const std::string&, bool) {
    return {};
}

std::optional<std::vector<uint8_t>> itemImage(Hive&, int64_t, int64_t) {
    return std::nullopt;
}

}  // namespace zel::reg::history
