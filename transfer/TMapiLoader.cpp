// Lazy loading mirrors how the library is reached on Windows (LoadLibrary on first use,
// GetProcAddress per function), so that a machine without a mail system never touches one and
// every caller can treat "no MAPI" as a silent cancel (result 1).
#include "transfer/TMapiLoader.h"

namespace zel {

using namespace mapi;

namespace {
// Indexed by Slot in ready(), so the order here must follow the values of that enum.
const char* const kFunctionNames[] = {"MAPILogon",      "MAPILogoff",  "MAPISendMail",
                                      "MAPIFreeBuffer", "MAPIAddress", "MAPIResolveName"};
}

// Called first by every wrapper below. It loads the library at the first call of any function,
// looks up each function at its own first use, and then tells whether the table entry can be
// called.
bool TMapiLoader::ready(Slot slot) {
    if (!loadTried_) {
        // Set before the attempt, so a failed load is remembered and later calls return false
        // without trying again.
        loadTried_ = true;
        // loadLibrary() is not reached when no mail system is installed.
        loaded_ = backend_.mapiInstalled() && backend_.loadLibrary();
    }
    if (!loaded_) return false;
    if (!lookedUp_[slot]) {
        // A name is looked up once, whether it is found or not.
        lookedUp_[slot] = true;
        backend_.lookup(kFunctionNames[slot], table_);
    }
    // The entry itself decides, so a library that lacks one function disables that wrapper alone
    // and the others keep working.
    switch (slot) {
        case logonSlot:
            return static_cast<bool>(table_.logon);
        case logoffSlot:
            return static_cast<bool>(table_.logoff);
        case sendMailSlot:
            return static_cast<bool>(table_.sendMail);
        case freeBufferSlot:
            return static_cast<bool>(table_.freeBuffer);
        case addressSlot:
            return static_cast<bool>(table_.address);
        case resolveSlot:
            return static_cast<bool>(table_.resolveName);
    }
    return false;
}

// When the function cannot be had, session is left as the caller set it. The library's own result
// is passed on unchanged, so a caller cannot tell a cancel by the user from a missing mail system.
MapiResult TMapiLoader::MAPILogon(MapiWindow parent, const std::string& profile,
                                  const std::string& password, uint32_t flags, uint32_t reserved,
                                  MapiSession& session) {
    if (!ready(logonSlot)) return mapiUserAbort;
    return table_.logon(parent, profile, password, flags, reserved, session);
}

MapiResult TMapiLoader::MAPILogoff(MapiSession session, MapiWindow parent, uint32_t flags,
                                   uint32_t reserved) {
    if (!ready(logoffSlot)) return mapiUserAbort;
    return table_.logoff(session, parent, flags, reserved);
}

// This may be the call that loads the library, as no earlier logon is required here.
MapiResult TMapiLoader::MAPISendMail(MapiSession session, MapiWindow parent,
                                     const MapiMessage& message, uint32_t flags,
                                     uint32_t reserved) {
    if (!ready(sendMailSlot)) return mapiUserAbort;
    return table_.sendMail(session, parent, message, flags, reserved);
}

// On mapiUserAbort from the check, the buffer has not been passed on and nothing was freed.
MapiResult TMapiLoader::MAPIFreeBuffer(void* buffer) {
    if (!ready(freeBufferSlot)) return mapiUserAbort;
    return table_.freeBuffer(buffer);
}

// newRecipients is neither cleared nor filled when the function is missing, so its content counts
// only after a successful result.
MapiResult TMapiLoader::MAPIAddress(MapiSession session, MapiWindow parent,
                                    const std::string& caption, uint32_t editFields,
                                    const std::string& labels,
                                    const std::vector<MapiRecipDesc>& recipients, uint32_t flags,
                                    uint32_t reserved, std::vector<MapiRecipDesc>& newRecipients) {
    if (!ready(addressSlot)) return mapiUserAbort;
    return table_.address(session, parent, caption, editFields, labels, recipients, flags, reserved,
                          newRecipients);
}

// The same holds for recipient: without the function it keeps what the caller put in.
MapiResult TMapiLoader::MAPIResolveName(MapiSession session, MapiWindow parent,
                                        const std::string& name, uint32_t flags, uint32_t reserved,
                                        MapiRecipDesc& recipient) {
    if (!ready(resolveSlot)) return mapiUserAbort;
    return table_.resolveName(session, parent, name, flags, reserved, recipient);
}

}  // namespace zel
