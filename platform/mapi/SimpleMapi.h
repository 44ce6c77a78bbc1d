#pragma once
// Our own Simple MAPI shapes: the records and numbers that the mail layer exchanges with a mail
// system, and the interface of a mail system backend (Linux: xdg-email / xdg-mime; Windows:
// MAPI32.DLL and the registry).
//
// Contract
// - Results: 0 success, 1 cancelled by the user (also what a missing library or function gives),
//   any other number an error code (mapiError...).
// - MapiFunctionTable: an empty member is a function the library does not have.
// - IMapiBackend::lookup fills at most the one member named; the loader calls it once per name.
// - Discovery operations never raise, except writeDefaultMailClient, which raises
//   std::runtime_error when the change is refused.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zel::mapi {

using MapiResult = uint32_t;
using MapiSession = uintptr_t;  // 0 = no session
using MapiWindow = uintptr_t;   // 0 = no parent window

enum : MapiResult {
    mapiSuccess = 0,
    mapiUserAbort = 1,
    mapiErrorFailure = 2,
    mapiErrorLogonFailure = 3,
    mapiErrorAttachmentNotFound = 11,
    mapiErrorAttachmentOpenFailure = 12,
    mapiErrorUnknownRecipient = 14,
    mapiErrorAmbiguousRecipient = 21,
    mapiErrorNotSupported = 26,
};

// Flags of MAPILogon / MAPISendMail.
enum : uint32_t {
    mapiLogonUi = 0x1,
    mapiNewSession = 0x2,
    mapiDialog = 0x8,
};

// One attachment. position 0xFFFFFFFF: not placed inside the text.
struct MapiFileDesc {
    uint32_t reserved = 0;
    uint32_t flags = 0;
    uint32_t position = 0xFFFFFFFFu;
    std::string pathName;  // the file to send
    std::string fileName;  // the name the recipient sees
};

// One recipient (used by address look-up and name resolution).
struct MapiRecipDesc {
    uint32_t reserved = 0;
    uint32_t recipClass = 0;
    std::string name;
    std::string address;
};

struct MapiMessage {
    uint32_t reserved = 0;
    std::string subject;
    std::string noteText;
    std::string messageType;
    std::string dateReceived;
    std::string conversationId;
    uint32_t flags = 0;
    std::vector<MapiRecipDesc> recipients;  // none: the user addresses the message
    std::vector<MapiFileDesc> files;        // zero or one here
};

struct MapiFunctionTable {
    std::function<MapiResult(MapiWindow parent, const std::string& profile,
                             const std::string& password, uint32_t flags, uint32_t reserved,
                             MapiSession& session)>
        logon;
    std::function<MapiResult(MapiSession session, MapiWindow parent, uint32_t flags,
                             uint32_t reserved)>
        logoff;
    std::function<MapiResult(MapiSession session, MapiWindow parent, const MapiMessage& message,
                             uint32_t flags, uint32_t reserved)>
        sendMail;
    std::function<MapiResult(void* buffer)> freeBuffer;
    std::function<MapiResult(MapiSession session, MapiWindow parent, const std::string& caption,
                             uint32_t editFields, const std::string& labels,
                             const std::vector<MapiRecipDesc>& recipients, uint32_t flags,
                             uint32_t reserved, std::vector<MapiRecipDesc>& newRecipients)>
        address;
    std::function<MapiResult(MapiSession session, MapiWindow parent, const std::string& name,
                             uint32_t flags, uint32_t reserved, MapiRecipDesc& recipient)>
        resolveName;
};

// A mail system: discovery of clients and profiles, and the Simple MAPI library.
class IMapiBackend {
  public:
    virtual ~IMapiBackend() = default;
    virtual bool mapiInstalled() = 0;
    // true and the name when a default profile is configured; false leaves name unchanged.
    virtual bool defaultMapiProfile(std::string& name) = 0;
    // true and the client names when the list of clients can be read; false leaves list alone.
    virtual bool listMailClients(std::vector<std::string>& list) = 0;
    // false when the place of the default client cannot be opened (nothing read).
    virtual bool readDefaultMailClient(std::string& name) = 0;
    // false when the place cannot be opened (nothing written); raises when the change fails.
    virtual bool writeDefaultMailClient(const std::string& name) = 0;
    // Loads the Simple MAPI library; false when it is not there.
    virtual bool loadLibrary() = 0;
    // Looks up one function by its exported name ("MAPILogon", "MAPILogoff", "MAPISendMail",
    // "MAPIFreeBuffer", "MAPIAddress", "MAPIResolveName") and fills that member of table.
    virtual void lookup(const std::string& name, MapiFunctionTable& table) = 0;
};

// The mail system of the machine this program runs on: POSIX, xdg-email and xdg-mime
// (platform::XdgMailBackend); Win32, the Software\Clients\Mail keys of HKEY_LOCAL_MACHINE and
// MAPI32.DLL.
std::unique_ptr<IMapiBackend> makeSystemMailBackend();

}  // namespace zel::mapi
