#pragma once
// The layout engine of the session summary: a list of check-box captions with their states, laid
// out as two columns of selected and unselected entries or as a list of checked and unchecked
// entries.
//
// Contract
// - Items keep the order in which they were added; the engine owns them.
// - takeItem(checked) gives the text of the first item with that state whose text is not empty
//   and empties that item's text, so each item is taken once; "" when none is left.
// - columnTable and checkList return single-byte text whose lines end in CR LF; indentation and
//   column separation are tab characters. columnTable takes the items (it calls takeItem), so a
//   second call gives the header alone; checkList leaves them as they are.
// - padRight(text, fill, width): the text followed by fill characters up to width characters; a
//   longer text comes back unchanged.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

struct TPrnRec {
    std::string text;
    bool checked = false;
};

class TPrintEngine {
  public:
    void addItem(std::string_view text, bool checked);
    std::string takeItem(bool checked);
    std::string columnTable(int indent, int separator);
    std::string checkList(int indent) const;
    static std::string padRight(std::string_view text, char fill, size_t width);

    const std::vector<TPrnRec>& items() const { return items_; }

  private:
    std::vector<TPrnRec> items_;
};

}  // namespace zel
