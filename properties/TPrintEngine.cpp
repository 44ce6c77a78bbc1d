// Client applications' printouts line up their columns with tab stops, so every layout here is
// built from tab characters and blank padding only; nothing measures text.
#include "properties/TPrintEngine.h"

namespace zel {

namespace {

constexpr size_t kColumnWidth = 50;
constexpr const char* kLineEnd = "\r\n";

std::string tabs(int n) {
    return std::string(n > 0 ? static_cast<size_t>(n) : 0u, '\t');
}

}  // namespace

void TPrintEngine::addItem(std::string_view text, bool checked) {
    items_.push_back(TPrnRec{std::string(text), checked});
}

std::string TPrintEngine::takeItem(bool checked) {
    for (TPrnRec& item : items_) {
        if (item.checked != checked || item.text.empty()) continue;
        std::string text = std::move(item.text);
        item.text.clear();
        return text;
    }
    return {};
}

std::string TPrintEngine::padRight(std::string_view text, char fill, size_t width) {
    std::string out(text);
    if (out.size() < width) out.append(width - out.size(), fill);
    return out;
}

std::string TPrintEngine::columnTable(int indent, int separator) {
    const std::string in = tabs(indent);
    const std::string sep = tabs(separator);
    // The header keeps two tabs between its columns whatever the rows use.
    std::string out = in + padRight("SELECTED FEATURES", ' ', kColumnWidth) + "\t\t" +
                      padRight("UNSELECTED FEATURES", ' ', kColumnWidth) + kLineEnd;
    for (;;) {
        const std::string c = takeItem(true);
        const std::string u = takeItem(false);
        if (!c.empty() && !u.empty()) {
            out += in + "-" + padRight(c, ' ', kColumnWidth) + sep + "-" + u + kLineEnd;
        } else if (!c.empty()) {
            out += in + "-" + c + kLineEnd;
        } else if (!u.empty()) {
            out += in + std::string(kColumnWidth, ' ') + sep + "-" + u + kLineEnd;
        } else {
            break;
        }
    }
    return out;
}

std::string TPrintEngine::checkList(int indent) const {
    const std::string in = tabs(indent);
    std::string out;
    for (const TPrnRec& item : items_)
        if (item.checked) out += in + "[CHECKED] " + item.text + kLineEnd;
    for (const TPrnRec& item : items_)
        if (!item.checked) out += in + "[UNCHECKED] " + item.text + kLineEnd;
    return out;
}

}  // namespace zel
