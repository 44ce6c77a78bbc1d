#pragma once
// Which sessions a typed search text finds: the one rule behind the explorer's filter box and
// `zelsession list --find`, so that both find the same sessions.
//
// Contract
// - A session matches when any of the columns the explorer lists (name, address, port, server,
//   comment, as SessionSummaryRow holds them) contains the text. Letters compare without case as
//   the registry compares names (ASCII and the Latin-1 letters of UTF-8); nothing is trimmed.
// - The empty text matches every session (an empty filter box hides nothing).
// - Copyable value; holds the folded text only. Nothing raises.
#include <string>
#include <string_view>

#include "store/SessionCatalog.h"

namespace zel {

class TSessionFilter {
  public:
    TSessionFilter() = default;
    explicit TSessionFilter(std::string_view text);

    const std::string& text() const { return text_; }
    bool empty() const { return text_.empty(); }
    bool matches(const SessionSummaryRow& row) const;
    // One column's text (the rule above for a single column).
    bool matchesText(std::string_view column) const;

  private:
    std::string text_;
    std::string folded_;
};

}  // namespace zel
