// A plausibility check only: whether an address really reaches someone is for the mail server to
// say. The form is kept strict enough that a display name typed without an address ("Ops Desk")
// is never taken for one.
#include "platform/mapi/AddressBook.h"

#include <utility>

namespace zel::mapi {

namespace {

// Built on first use and empty until SetRecipientPrompt installs a window, so both users of it
// share this one instance.
RecipientPrompt& prompt() {
    static RecipientPrompt p;
    return p;
}

// The result is a view into the caller's text, valid only as long as that text. The unsigned casts
// keep bytes from 0x80 up, such as UTF-8 letters, from counting as blanks where char is signed.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
    return s;
}

bool plausibleLocal(std::string_view local) {
    if (local.empty()) return false;
    for (unsigned char c : local) {
        if (c <= ' ' || c == 0x7F) return false;
        if (std::string_view("()<>[],;:\\\"@").find(char(c)) != std::string_view::npos)
            return false;
    }
    return local.front() != '.' && local.back() != '.' &&
           local.find("..") == std::string_view::npos;
}

bool plausibleDomain(std::string_view domain) {
    if (domain.empty()) return false;
    size_t start = 0;
    while (true) {
        const size_t end = domain.find('.', start);
        const std::string_view label =
            domain.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // The empty test covers a leading, a trailing and a doubled dot: for "host." the last
        // round starts at the end of the text and gets an empty label.
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
            return false;
        for (unsigned char c : label) {
            const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                            (c >= '0' && c <= '9') || c == '-' || c >= 0x80;
            if (!ok) return false;
        }
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

}  // namespace

bool IsPlausibleMailAddress(std::string_view address) {
    if (address.size() > 254) return false;
    const size_t at = address.rfind('@');
    if (at == std::string_view::npos) return false;
    return plausibleLocal(address.substr(0, at)) && plausibleDomain(address.substr(at + 1));
}

MapiResult ResolveRecipientText(std::string_view text, MapiRecipDesc& recipient) {
    const std::string_view t = trimmed(text);
    std::string_view name, address;
    const size_t open = t.rfind('<');
    if (open != std::string_view::npos && !t.empty() && t.back() == '>') {
        address = trimmed(t.substr(open + 1, t.size() - open - 2));
        name = trimmed(t.substr(0, open));
        // The size test keeps a single quote character from serving as both the opening and the
        // closing one.
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
            name = trimmed(name.substr(1, name.size() - 2));
    } else {
        address = t;
    }
    // Checked before the first write, so a refused text leaves the recipient untouched.
    if (!IsPlausibleMailAddress(address)) return mapiErrorUnknownRecipient;
    recipient.reserved = 0;
    recipient.recipClass = 1;
    recipient.address = std::string(address);
    recipient.name = std::string(name.empty() ? address : name);
    return mapiSuccess;
}

RecipientPrompt SetRecipientPrompt(RecipientPrompt p) {
    return std::exchange(prompt(), std::move(p));
}

MapiResult AddressBookAddress(const std::string& caption, std::vector<MapiRecipDesc>& picked) {
    if (!prompt()) return mapiUserAbort;
    std::optional<MapiRecipDesc> one = prompt()(caption);
    if (!one) return mapiUserAbort;
    // Set here whatever class the window filled in.
    one->recipClass = 1;
    // Replaces earlier contents; on both abort paths above, picked stays as it was.
    picked.assign(1, std::move(*one));
    return mapiSuccess;
}

}  // namespace zel::mapi
