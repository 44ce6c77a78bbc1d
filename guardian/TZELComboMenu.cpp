// The menu is rebuilt from the table each time the box's type is set, so the table is the only
// place that says what a type offers.
#include "guardian/TZELComboMenu.h"

namespace zel {

std::vector<TZELMenuEntry> buildZELComboMenu(TZELComboType type, std::span<const std::string> items,
                                             bool zelHost, bool editable) {
    std::vector<TZELMenuEntry> menu;
    bool clear = true;
    for (const TZELMenuSpec& spec : kZELComboMenus) {
        if (spec.type != type) continue;
        if ((spec.host == TZELMenuHost::ZelHost && !zelHost) ||
            (spec.host == TZELMenuHost::OtherHost && zelHost)) {
            continue;
        }
        if (spec.itemsFromList) {
            for (const std::string& item : items) {
                menu.push_back({item, TZELMenuAction::PutCaption, {}});
            }
        }
        for (const TZELMenuItemSpec& e : spec.entries) {
            menu.push_back({std::string(e.caption), e.action, {}});
        }
        clear = spec.clear;
        break;
    }
    if (clear && editable) {
        menu.push_back({"-", TZELMenuAction::None, {}});
        menu.push_back(
            {"Clear", type == cctEnum ? TZELMenuAction::ClearText : TZELMenuAction::Clear, {}});
    }
    return menu;
}

std::string_view withoutParenthesisedRemark(std::string_view caption) {
    const size_t open = caption.rfind('(');
    return open == std::string_view::npos ? caption : caption.substr(0, open);
}

}  // namespace zel
