// The search text is folded once; each column is folded as it is looked at, and a column shorter
// than the text is not folded at all (a keystroke runs this over every session of a version).
#include "store/SessionFilter.h"

#include "platform/registry/Registry.h"

namespace zel {

TSessionFilter::TSessionFilter(std::string_view text) : text_(text), folded_(reg::foldName(text)) {}

bool TSessionFilter::matchesText(std::string_view column) const {
    if (folded_.empty()) return true;
    if (column.size() < folded_.size()) return false;
    return reg::foldName(column).find(folded_) != std::string::npos;
}

bool TSessionFilter::matches(const SessionSummaryRow& row) const {
    if (folded_.empty()) return true;
    return matchesText(row.name) || matchesText(row.address()) || matchesText(row.port()) ||
           matchesText(row.server()) || matchesText(row.comment());
}

}  // namespace zel
