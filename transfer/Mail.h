#pragma once
// Mail client discovery and sending one message through Simple MAPI.
//
// Contract
// - Every operation works on the program-wide mail backend (the Linux one unless a test installs
//   another with setMapiBackend) and its one TMapiLoader.
// - sendMapiMail shows MAPI failures itself ("MAPI Error %d: %s", error symbol, OK, through
//   uiServices()) and never raises; a missing MAPI makes it end silently.
// - defaultMailClient with write raises std::runtime_error when the change is refused; nothing
//   else here raises apart from what a backend's own discovery calls raise (readMailClients).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/mapi/SimpleMapi.h"
#include "transfer/TMapiLoader.h"

namespace zel {

// The text of a MAPI result code (0 to 26 by the table; "Unknown MAPI error" beyond it).
std::string mapiResultText(mapi::MapiResult code);
// "MAPI Error %d: %s" for a result code.
std::string mapiErrorMessage(mapi::MapiResult code);

bool mapiInstalled();
// The default messaging profile: true and the name when one is configured; false leaves the name
// as it was.
bool defaultMapiProfile(std::string& profileName);
// The installed mail clients; the list is left as it was when they cannot be listed.
void listMailClients(std::vector<std::string>& list);
// Reads (write false) or changes (write true) the machine's default mail client. false when the
// place of the default cannot be opened: nothing was read (name stays) or written.
bool defaultMailClient(std::string& name, bool write);

// What the Properties dialog shows of the machine's mail system.
struct TMailClients {
    bool installed = false;            // Simple MAPI (mapiInstalled)
    std::vector<std::string> clients;  // empty without MAPI or when they cannot be listed
    std::string defaultClient;         // empty without MAPI or when it cannot be read
};
// Asks backend whether MAPI is installed and, only then, for the clients and the default one,
// with the rules of listMailClients and defaultMailClient. On Linux this starts xdg-mime
// processes: the windows ask through TMailClientCheck (transfer/qt), off their thread.
TMailClients readMailClients(mapi::IMapiBackend& backend);

// Sends one message with one optional attachment, the compose window shown (see Mail.cpp).
void sendMapiMail(const std::string& attachmentPath, const std::string& attachmentName,
                  const std::string& subject, const std::string& body);
// The same on a given loader (tests record the calls through it).
void sendMapiMail(TMapiLoader& loader, const std::string& attachmentPath,
                  const std::string& attachmentName, const std::string& subject,
                  const std::string& body);

// The program-wide loader on the current backend.
TMapiLoader& mapiLoader();
// Installs a backend (not owned) and a fresh loader on it; nullptr goes back to the default.
void setMapiBackend(mapi::IMapiBackend* backend);
// The window that parents the compose dialog (the application's main window); 0 = none.
void setMapiParentWindow(mapi::MapiWindow window);

}  // namespace zel
