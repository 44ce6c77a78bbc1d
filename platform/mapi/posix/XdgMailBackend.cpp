// xdg-email is the desktop's own "compose a message" door; it returns once the mail client has
// the message, so the attachment must outlive the call: it is copied into the program's private
// temporary folder instead of being handed over from the caller's temporary file, which the
// caller deletes at once.
#include "platform/mapi/XdgMailBackend.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <system_error>

#include "platform/mapi/AddressBook.h"
#include "platform/process/RunProcess.h"
#include "platform/text/AsciiText.h"
#include "platform/temp/PrivateTempFolder.h"

namespace zel::platform {

namespace fs = std::filesystem;
using namespace mapi;

namespace {

const char* const kMailtoType = "x-scheme-handler/mailto";

// CR LF and a lone CR become LF.
std::string lineFeedText(const std::string& text) {
    std::string out;
    // The result is never longer than the input, since each CR LF pair shrinks to one character.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            out += text[i];
        } else {
            out += '\n';
            // Skips the LF of a pair so that it does not give a second line end: "a\r\nb\rc"
            // becomes "a\nb\nc".
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        }
    }
    return out;
}

// Reads Name, MimeType and Hidden of the [Desktop Entry] group.
bool readDesktopEntry(const fs::path& file, DesktopEntry& entry, bool& handlesMailto) {
    std::ifstream in(file);
    // An entry that cannot be opened is passed over by mailEntries without claiming its id, so a
    // later folder may still supply it.
    if (!in) return false;
    std::string line, group;
    bool hidden = false;
    handlesMailto = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            group = line;
            continue;
        }
        // Other groups can carry a Name of their own, such as those of desktop actions, which must
        // not replace the application's name.
        if (group != "[Desktop Entry]") continue;
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
        // Only the plain key matches. A translated one such as "Name[de]" is ignored, so the names
        // do not depend on the user's language.
        if (key == "Name") {
            entry.name = value;
        } else if (key == "Hidden") {
            hidden = LowerAscii(value) == "true";
        } else if (key == "MimeType") {
            size_t start = 0;
            // With "<=" an empty value still gets one round, and a list ending in ";" yields a
            // harmless empty last piece. The loop ends because start moves to one past the end of
            // the value.
            while (start <= value.size()) {
                size_t end = value.find(';', start);
                if (end == std::string::npos) end = value.size();
                if (LowerAscii(Trim(value.substr(start, end - start))) == kMailtoType)
                    handlesMailto = true;
                start = end + 1;
            }
        }
    }
    // Applied after the loop because Hidden may stand before or after MimeType. The function still
    // returns true, so a hidden entry keeps its id and masks one of the same id in a later folder.
    if (hidden) handlesMailto = false;
    return true;
}

}  // namespace

XdgMailBackend::XdgMailBackend(XdgMailOptions options) : options_(std::move(options)) {
    // Must come first: the default application folders below are derived from this environment,
    // and defaultHandler dereferences it without a check.
    if (!options_.environment) options_.environment = XdgEnvironment::fromProcess();
    if (options_.applicationDirs.empty()) {
        for (const auto& dir : xdgDataFolders(*options_.environment))
            options_.applicationDirs.push_back(dir + "/applications");
    }
}

std::vector<DesktopEntry> XdgMailBackend::mailEntries() const {
    // The first folder that holds an id wins, as the desktop resolves ids.
    std::map<std::string, std::pair<DesktopEntry, bool>> byId;
    for (const auto& dir : options_.applicationDirs) {
        std::error_code ec;
        if (!fs::is_directory(dir, ec)) continue;
        for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end;
             it.increment(ec)) {
            if (!it->is_regular_file(ec) || it->path().extension() != ".desktop") continue;
            // The id is the path below the applications folder with "/" turned into "-":
            // "kde/mail.desktop" becomes "kde-mail.desktop".
            std::string id = fs::relative(it->path(), dir, ec).generic_string();
            std::replace(id.begin(), id.end(), '/', '-');
            if (byId.count(id)) continue;
            DesktopEntry entry;
            entry.id = id;
            bool mailto = false;
            if (!readDesktopEntry(it->path(), entry, mailto)) continue;
            // The 8 is the length of ".desktop", which the extension test above guarantees:
            // "foo.desktop" is then shown as "foo".
            if (entry.name.empty()) entry.name = id.substr(0, id.size() - 8);
            // Entries that do not handle mailto are stored too, with their flag. Leaving them out
            // here would let a less important folder bring back an application that the user's own
            // entry overrides.
            byId.emplace(id, std::make_pair(entry, mailto));
        }
    }
    std::vector<DesktopEntry> result;
    for (auto& [id, e] : byId)
        if (e.second) result.push_back(e.first);
    // The map hands the entries over in id order and the stable sort keeps it among equal names,
    // so the result does not depend on the order in which the folders are walked.
    std::stable_sort(result.begin(), result.end(),
                     [](const auto& a, const auto& b) { return LowerAscii(a.name) < LowerAscii(b.name); });
    return result;
}

std::string XdgMailBackend::defaultHandler() const {
    // The association lists are tried first because they need no child process; xdg-mime is
    // started only when they leave the question open.
    if (auto id = defaultAppFromAssociations(kMailtoType, *options_.environment))
        return Trim(*id);
    auto r = runProcess(options_.xdgMime, {"query", "default", kMailtoType}, true);
    if (!r.started || r.exitCode != 0) return {};
    std::string out = Trim(r.output);
    auto nl = out.find('\n');
    // Only the first line counts as the id, should the output have several.
    return nl == std::string::npos ? out : Trim(out.substr(0, nl));
}

bool XdgMailBackend::mapiInstalled() {
    // The program search comes first, so a machine without xdg-email is answered without working
    // out the handler, which may start xdg-mime.
    return !findProgram(options_.xdgEmail).empty() && !defaultHandler().empty();
}

bool XdgMailBackend::defaultMapiProfile(std::string&) {
    return false;
}

bool XdgMailBackend::listMailClients(std::vector<std::string>& list) {
    std::error_code ec;
    // One existing folder is enough to go on. The result is then true even if no mail client is
    // found, and the list comes back empty.
    if (std::none_of(options_.applicationDirs.begin(), options_.applicationDirs.end(),
                     [&](const std::string& d) { return fs::is_directory(d, ec); }))
        return false;  // no place that lists applications: leave the list as it was
    list.clear();
    for (auto& e : mailEntries())
        if (list.empty() || list.back() != e.name) list.push_back(e.name);
    return true;
}

bool XdgMailBackend::readDefaultMailClient(std::string& name) {
    if (findProgram(options_.xdgMime).empty()) return false;
    std::string id = defaultHandler();
    name.clear();
    // True with an empty name means the setting could be read but no default is set; false is kept
    // for a missing xdg-mime and leaves name unchanged.
    if (id.empty()) return true;
    for (auto& e : mailEntries())
        if (e.id == id) {
            name = e.name;
            return true;
        }
    // The default may be an entry that mailEntries does not list, so its id without the suffix
    // stands in for the name. The size test keeps a bare ".desktop" from turning into an empty
    // name.
    name = id.size() > 8 && id.ends_with(".desktop") ? id.substr(0, id.size() - 8) : id;
    return true;
}

bool XdgMailBackend::writeDefaultMailClient(const std::string& name) {
    if (findProgram(options_.xdgMime).empty()) return false;
    // The client can be given by its Name, its id or its id without ".desktop", in any ASCII case.
    // The first match in name order wins, and a blank name matches nothing and raises below.
    std::string wanted = LowerAscii(Trim(name)), id;
    for (auto& e : mailEntries())
        if (LowerAscii(e.name) == wanted || LowerAscii(e.id) == wanted ||
            LowerAscii(e.id) == wanted + ".desktop") {
            // The id is kept in its own spelling for xdg-mime; the lower-case form serves the
            // comparison only.
            id = e.id;
            break;
        }
    if (id.empty()) throw std::runtime_error("No mail client named " + name);
    auto r = runProcess(options_.xdgMime, {"default", id, kMailtoType});
    if (!r.started || r.exitCode != 0)
        throw std::runtime_error("Cannot make " + name + " the default mail client");
    return true;
}

bool XdgMailBackend::loadLibrary() {
    // There is no library to load: xdg-email takes its place, so finding that program is the whole
    // test.
    return !findProgram(options_.xdgEmail).empty();
}

void XdgMailBackend::lookup(const std::string& name, MapiFunctionTable& table) {
    // This function captures the backend itself, so the table must not be used for sending after
    // the backend is destroyed. The other members filled below capture nothing. An unknown name
    // leaves the table unchanged.
    if (name == "MAPISendMail")
        table.sendMail = [this](MapiSession, MapiWindow, const MapiMessage& message, uint32_t,
                                uint32_t) { return sendMail(message); };
    // There are no profiles to log on to: a logon always succeeds with a session of its own.
    if (name == "MAPILogon")
        table.logon = [](MapiWindow, const std::string&, const std::string&, uint32_t, uint32_t,
                         MapiSession& session) {
            // Any value but 0 would do, since 0 stands for "no session".
            session = 1;
            return MapiResult(mapiSuccess);
        };
    if (name == "MAPILogoff")
        table.logoff = [](MapiSession, MapiWindow, uint32_t, uint32_t) {
            return MapiResult(mapiSuccess);
        };
    // What the address book functions return is owned by the caller's containers.
    if (name == "MAPIFreeBuffer") table.freeBuffer = [](void*) { return MapiResult(mapiSuccess); };
    if (name == "MAPIAddress")
        table.address = [](MapiSession, MapiWindow, const std::string& caption, uint32_t,
                           const std::string&, const std::vector<MapiRecipDesc>&, uint32_t,
                           uint32_t, std::vector<MapiRecipDesc>& picked) {
            return AddressBookAddress(caption, picked);
        };
    if (name == "MAPIResolveName")
        table.resolveName = [](MapiSession, MapiWindow, const std::string& text, uint32_t,
                               uint32_t, MapiRecipDesc& recipient) {
            return ResolveRecipientText(text, recipient);
        };
}

MapiResult XdgMailBackend::sendMail(const MapiMessage& message) {
    std::vector<std::string> args{"--utf8"};
    // xdg-email refuses an empty option text, so empty fields are left out.
    if (!message.subject.empty()) args.insert(args.end(), {"--subject", message.subject});
    if (!message.noteText.empty())
        args.insert(args.end(), {"--body", lineFeedText(message.noteText)});
    // Refused before the loop, so no temporary copy is made for a message that will not be sent.
    if (message.files.size() > 1) return 9;  // "To many files"
    for (const auto& file : message.files) {
        std::error_code ec;
        // A folder or other non-regular file counts as missing too. The error_code form makes a
        // failing query give false instead of raising.
        if (Trim(file.pathName).empty() || !fs::is_regular_file(file.pathName, ec))
            return mapiErrorAttachmentNotFound;
        // A blank display name falls back to the last part of the path: "/tmp/a1.pdf" is sent as
        // "a1.pdf".
        std::string name = Trim(file.fileName).empty() ? fs::path(file.pathName).filename().string()
                                                       : file.fileName;
        std::string copy;
        try {
            // A new subfolder for each attachment lets the copy carry the recipient's file name
            // without meeting an earlier copy of the same name.
            copy = programTempFolder().newSubfolder() + "/" + safeFileName(name);
        } catch (const std::exception&) {
            // Failing to make the folder becomes a result code, as callers of sendMail expect a
            // number for a failed attachment.
            return mapiErrorAttachmentOpenFailure;
        }
        if (!fs::copy_file(file.pathName, copy, fs::copy_options::overwrite_existing, ec))
            return mapiErrorAttachmentOpenFailure;
        args.insert(args.end(), {"--attach", copy});
    }
    auto r = runProcess(options_.xdgEmail, args);
    if (!r.started) return mapiUserAbort;
    // The exit codes of xdg-email and the MAPI results are separate number ranges: exit 2 (file
    // missing) becomes 11 and exit 5 (file unreadable) becomes 12, while exit 1 or 4 falls to the
    // default and gives 2.
    switch (r.exitCode) {
        case 0:
            return mapiSuccess;
        case 2:
            return mapiErrorAttachmentNotFound;
        case 3:
            return mapiUserAbort;  // no mail client: as if MAPI were missing
        case 5:
            return mapiErrorAttachmentOpenFailure;
        default:
            return mapiErrorFailure;
    }
}

}  // namespace zel::platform

namespace zel::mapi {

std::unique_ptr<IMapiBackend> makeSystemMailBackend() {
    // Default options: the xdg tools under their usual names, with the folders and variables taken
    // from this process's environment at this moment. Later changes to the environment do not
    // reach the backend's copy.
    return std::make_unique<platform::XdgMailBackend>();
}

}  // namespace zel::mapi
