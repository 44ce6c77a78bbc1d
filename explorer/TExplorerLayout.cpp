/*
 * Carries the explorer's layout between a struct and one section of an ini file. Reading checks
 * the numbers against their ranges and leaves the current value where a key gives nothing usable,
 * so the object must hold sensible values beforehand. The selected node travels as one text, which
 * a pair of static helpers splits and joins.
 */
#include "explorer/TExplorerLayout.h"

#include "platform/ini/IniFile.h"

namespace zel {

void TExplorerLayout::read(const IniFile& ini, std::string_view section) {
    // The default of -1 lies outside the accepted range, so a missing key fails the same test as a
    // bad width.
    const int storedSplit = ini.readInteger(section, "Split", -1);
    if (storedSplit >= 0 && storedSplit < 5000) split = storedSplit;
    showToolbar = ini.readBool(section, "ShowToolbar", showToolbar);
    showText = ini.readBool(section, "ShowText", showText);
    showSolid = ini.readBool(section, "ShowSolid", showSolid);
    viewTree = ini.readBool(section, "ViewTree", viewTree);
    const int style = ini.readInteger(section, "ViewStyle", -1);
    if (style >= 0 && style <= 3) viewStyle = style;
    // A stored text that is present but empty does replace the location, with an empty path.
    if (auto text = ini.value(section, "Location")) location = parseLocation(*text);
}

void TExplorerLayout::write(IniFile& ini, std::string_view section) const {
    ini.writeInteger(section, "Split", split);
    ini.writeBool(section, "ShowToolbar", showToolbar);
    ini.writeBool(section, "ShowText", showText);
    ini.writeBool(section, "ShowSolid", showSolid);
    ini.writeBool(section, "ViewTree", viewTree);
    ini.writeInteger(section, "ViewStyle", viewStyle);
    ini.writeString(section, "Location", locationText(location));
}

// "A;B;C" gives A and B, and "A;;" gives A and an empty name.
std::vector<std::string> TExplorerLayout::parseLocation(std::string_view text) {
    std::vector<std::string> names;
    for (size_t end; (end = text.find(';')) != std::string_view::npos;) {
        names.emplace_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    return names;
}

std::string TExplorerLayout::locationText(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& n : names) text += n + ';';
    return text;
}

}  // namespace zel
