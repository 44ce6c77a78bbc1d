#pragma once
// The explorer's layout as its context section stores it: tree pane width ("Split"), the three
// toolbar options ("ShowToolbar", "ShowText", "ShowSolid"), the tree pane ("ViewTree"), the
// list's view style ("ViewStyle", 0 large icons .. 3 details) and the selected tree node
// ("Location": the texts from the root down to the node, each followed by ";").
//
// Contract: plain data, no window. read() takes each key that is present and usable and keeps
// the current value for any other (missing, not a number, a width outside 0..4999, a style
// outside 0..3), so a window fills the object from its own state first and then reads. write()
// writes every key. Location names are kept exactly (letter case included); a last name without
// its ";" is not part of the path.
#include <string>
#include <string_view>
#include <vector>

namespace zel {

class IniFile;

struct TExplorerLayout {
    int split = 185;
    bool showToolbar = true;
    bool showText = true;
    bool showSolid = false;
    bool viewTree = true;
    int viewStyle = 3;
    std::vector<std::string> location;

    void read(const IniFile& ini, std::string_view section);
    void write(IniFile& ini, std::string_view section) const;

    static std::vector<std::string> parseLocation(std::string_view text);
    static std::string locationText(const std::vector<std::string>& names);

    bool operator==(const TExplorerLayout&) const = default;
};

}  // namespace zel
