#pragma once
// The Linux mail backend: the desktop's mail client through xdg-utils.
//
// Contract
// - MAPI is installed when xdg-email can be found and a handler for mailto links is set
//   (defaultHandler() gives a desktop entry).
// - Mail clients are the desktop entries that handle x-scheme-handler/mailto, listed by their
//   Name, sorted without regard to case; the default is changed with xdg-mime.
// - defaultHandler(): the desktop entry id `xdg-mime query default x-scheme-handler/mailto`
//   gives, trimmed; read from the association lists where they settle it (XdgDefaultApp.h), else
//   from xdg-mime itself. Empty when there is none or xdg-mime fails.
// - There are no messaging profiles: defaultMapiProfile is always false. MAPILogon succeeds without
//   one (session 1), MAPILogoff and MAPIFreeBuffer succeed; MAPIAddress and MAPIResolveName are
//   the address book of AddressBook.h (a recipient window of our own, names resolved from
//   "Name <address>" or a bare address).
// - MAPISendMail copies the attachment into a private temporary folder under exactly the name the
//   message gives it (it lives until the program ends, since the mail client reads it after
//   xdg-email returns) and starts xdg-email with subject, body and attachment as separate
//   arguments; no shell is involved. The body's CR LF line ends (as Simple MAPI takes them) are
//   handed on as LF: the mail client writes CR LF itself, and would otherwise send CR CR LF.
// - Results of MAPISendMail: 0 when xdg-email succeeded; 11 when the attachment file is missing;
//   12 when it cannot be read or copied; 1 when there is no mail client (xdg-email exit 3 or not
//   startable); 2 for any other failure.
#include <optional>
#include <string>
#include <vector>

#include "platform/mapi/SimpleMapi.h"
#include "platform/mapi/XdgDefaultApp.h"

namespace zel::platform {

struct XdgMailOptions {
    std::string xdgEmail = "xdg-email";
    std::string xdgMime = "xdg-mime";
    // Folders holding desktop entries, most important first; empty = "applications" in the XDG
    // data folders of the environment below.
    std::vector<std::string> applicationDirs;
    // The variables the association lists and desktop entries are found by; empty = this
    // process's, read when the backend is made.
    std::optional<XdgEnvironment> environment;
};

struct DesktopEntry {
    std::string id;    // e.g. "thunderbird.desktop"
    std::string name;  // the Name of the [Desktop Entry] group
};

class XdgMailBackend final : public mapi::IMapiBackend {
  public:
    explicit XdgMailBackend(XdgMailOptions options = {});

    bool mapiInstalled() override;
    bool defaultMapiProfile(std::string& name) override;
    bool listMailClients(std::vector<std::string>& list) override;
    bool readDefaultMailClient(std::string& name) override;
    bool writeDefaultMailClient(const std::string& name) override;
    bool loadLibrary() override;
    void lookup(const std::string& name, mapi::MapiFunctionTable& table) override;

    // The desktop entries that handle mailto links, sorted by name without regard to case.
    std::vector<DesktopEntry> mailEntries() const;
    mapi::MapiResult sendMail(const mapi::MapiMessage& message);
    std::string defaultHandler() const;

  private:
    XdgMailOptions options_;
};

}  // namespace zel::platform
