// The sending sequence keeps the order client applications and users know: an optional logon on
// the default profile, the compose dialog, a logoff only after a real logon. Every result other
// than "sent" or "cancelled" is shown once, with the shared result texts.
#include "transfer/Mail.h"

#include <memory>

#include "platform/UiServices.h"
#include "platform/mapi/SimpleMapi.h"

namespace zel {

using namespace mapi;

namespace {

// Sends one message through Simple MAPI and answers questions about the machine's mail clients.
// Both rest on one program-wide state, which picks the backend and builds the loader on first use.
// Discovery asks the backend directly, while sending goes through the loader: an optional logon,
// the send, then the logoff of a session that was opened. Failure codes become readable text by
// their position in the table below, so its entries must keep their order.
const char* const kResultTexts[] = {
    "Success",
    "Aborted by user",
    "Mapi error",
    "Logon failure or Logon aborted",
    "Disk full",
    "Insufficient Memory",
    "Access denied",
    "Undocumented",
    "To many sessions",
    "To many files",
    "To many recipients",
    "Attachment not found",
    "Attachement open error",
    "Attachement write error",
    "Unknown recipient",
    "Illegal recipient type",
    "No Message error",
    "Invalid Message",
    "Text to large",
    "Invalid session",
    "type not supported",
    "Ambiguos recipient",
    "Message in use",
    "Mapi Network error",
    "Invalid edit fields",
    "Invalid recipient",
    "not supported",
};

struct MailState {
    IMapiBackend* installed = nullptr;
    std::unique_ptr<IMapiBackend> defaultBackend;
    std::unique_ptr<TMapiLoader> loader;
    MapiWindow parent = 0;

    // An installed backend wins over the default one. The default is built when first needed and
    // then kept, so going back to it later reuses the same object.
    IMapiBackend& backend() {
        if (installed) return *installed;
        if (!defaultBackend) defaultBackend = makeSystemMailBackend();
        return *defaultBackend;
    }
};

MailState& state() {
    static MailState s;
    return s;
}

// Spaces and control characters count as blank, and so does an empty string. Reading the bytes as
// unsigned char keeps those from 0x80 up from comparing as negative and passing for blank.
bool isBlank(const std::string& text) {
    for (unsigned char c : text)
        if (c > ' ') return false;
    return true;
}

void showMapiError(MapiResult code) {
    uiServices().messageBox("Error", mapiErrorMessage(code), MsgIcon::error, MsgButtons::ok);
}

}  // namespace

std::string mapiResultText(MapiResult code) {
    if (code < std::size(kResultTexts)) return kResultTexts[code];
    return "Unknown MAPI error";
}

std::string mapiErrorMessage(MapiResult code) {
    // The cast prints the code as a signed 32-bit number, so a code with its top bit set shows as
    // negative.
    return "MAPI Error " + std::to_string(static_cast<int32_t>(code)) + ": " + mapiResultText(code);
}

TMapiLoader& mapiLoader() {
    auto& s = state();
    if (!s.loader) s.loader = std::make_unique<TMapiLoader>(s.backend());
    return *s.loader;
}

void setMapiBackend(IMapiBackend* backend) {
    auto& s = state();
    // The old loader was built on the previous backend, so it goes before the switch and
    // mapiLoader() builds the next one on demand. A reference taken from mapiLoader() before this
    // call must not be used after it.
    s.loader.reset();
    s.installed = backend;
}

void setMapiParentWindow(MapiWindow window) {
    state().parent = window;
}

bool mapiInstalled() {
    return state().backend().mapiInstalled();
}

bool defaultMapiProfile(std::string& profileName) {
    return state().backend().defaultMapiProfile(profileName);
}

void listMailClients(std::vector<std::string>& list) {
    std::vector<std::string> found;
    if (state().backend().listMailClients(found)) list = std::move(found);
}

bool defaultMailClient(std::string& name, bool write) {
    auto& backend = state().backend();
    if (write) return backend.writeDefaultMailClient(name);
    std::string read;
    if (!backend.readDefaultMailClient(read)) return false;
    name = read;
    return true;
}

TMailClients readMailClients(IMapiBackend& backend) {
    TMailClients found;
    found.installed = backend.mapiInstalled();
    if (!found.installed) return found;
    // A backend that answers false may have touched what it was given: start again from empty.
    if (!backend.listMailClients(found.clients)) found.clients.clear();
    if (!backend.readDefaultMailClient(found.defaultClient)) found.defaultClient.clear();
    return found;
}

void sendMapiMail(const std::string& attachmentPath, const std::string& attachmentName,
                  const std::string& subject, const std::string& body) {
    sendMapiMail(mapiLoader(), attachmentPath, attachmentName, subject, body);
}

void sendMapiMail(TMapiLoader& loader, const std::string& attachmentPath,
                  const std::string& attachmentName, const std::string& subject,
                  const std::string& body) {
    // Either text alone is enough to attach a file; only when both are blank does the message go
    // out without one.
    const bool hasAttachment = !isBlank(attachmentPath) || !isBlank(attachmentName);
    MapiSession session = 0;
    try {
        std::string profile;
        if (loader.backend().defaultMapiProfile(profile)) {
            MapiResult r = loader.MAPILogon(0, profile, "", mapiLogonUi, 0, session);
            if (r != mapiSuccess) {
                // A failed logon may have touched the handle. Zero makes the send below ask for
                // its own logon and keeps the logoff from running on a session that was never
                // opened. The send is still tried after the error is shown.
                session = 0;
                showMapiError(r);
            }
        }
        MapiMessage message;
        if (hasAttachment) {
            MapiFileDesc file;
            file.pathName = attachmentPath;
            file.fileName = attachmentName;
            message.files.push_back(std::move(file));
        }
        message.subject = subject;
        message.noteText = body;
        const MapiWindow parent = state().parent;
        // An open session needs only the compose dialog. Without one the send call is told to log
        // on by itself in a new session, for which no handle comes back here to log off.
        MapiResult r = session != 0
                           ? loader.MAPISendMail(session, parent, message, mapiDialog, 0)
                           : loader.MAPISendMail(0, parent, message,
                                                 mapiLogonUi | mapiNewSession | mapiDialog, 0);
        // Closing the compose dialog is the user's choice, not a failure, so it shows no message.
        if (r != mapiSuccess && r != mapiUserAbort) showMapiError(r);
    } catch (...) {
        // Sending reports its own failures; anything else ends the attempt quietly.
    }
    // Placed after the catch, so an opened session is also logged off when the send raised. The
    // inner try keeps a failing logoff from leaving the function.
    if (session != 0) {
        try {
            loader.MAPILogoff(session, 0, 0, 0);
        } catch (...) {
        }
    }
}

}  // namespace zel
