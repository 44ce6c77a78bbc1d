#pragma once
// The Simple MAPI loader: one door to the six MAPI functions, shared by the mail sending and the
// E-mail tab.
//
// Contract
// - The library is loaded on the first call of any function, once for the life of the loader,
//   and only when the backend reports MAPI installed.
// - Each function is looked up by name on its own first call, once.
// - A missing library or function: the call does nothing and returns 1 (cancelled by the user).
// - The loader does not own its backend; the backend outlives it.
#include <array>
#include <string>

#include "platform/mapi/SimpleMapi.h"

namespace zel {

class TMapiLoader {
  public:
    explicit TMapiLoader(mapi::IMapiBackend& backend) : backend_(backend) {}

    mapi::MapiResult MAPILogon(mapi::MapiWindow parent, const std::string& profile,
                               const std::string& password, uint32_t flags, uint32_t reserved,
                               mapi::MapiSession& session);
    mapi::MapiResult MAPILogoff(mapi::MapiSession session, mapi::MapiWindow parent, uint32_t flags,
                                uint32_t reserved);
    mapi::MapiResult MAPISendMail(mapi::MapiSession session, mapi::MapiWindow parent,
                                  const mapi::MapiMessage& message, uint32_t flags,
                                  uint32_t reserved);
    mapi::MapiResult MAPIFreeBuffer(void* buffer);
    mapi::MapiResult MAPIAddress(mapi::MapiSession session, mapi::MapiWindow parent,
                                 const std::string& caption, uint32_t editFields,
                                 const std::string& labels,
                                 const std::vector<mapi::MapiRecipDesc>& recipients, uint32_t flags,
                                 uint32_t reserved,
                                 std::vector<mapi::MapiRecipDesc>& newRecipients);
    mapi::MapiResult MAPIResolveName(mapi::MapiSession session, mapi::MapiWindow parent,
                                     const std::string& name, uint32_t flags, uint32_t reserved,
                                     mapi::MapiRecipDesc& recipient);

    mapi::IMapiBackend& backend() { return backend_; }

  private:
    enum Slot { logonSlot, logoffSlot, sendMailSlot, freeBufferSlot, addressSlot, resolveSlot };
    // true when the function of the slot can be called (library loaded, function found).
    bool ready(Slot slot);

    mapi::IMapiBackend& backend_;
    bool loadTried_ = false;
    bool loaded_ = false;
    std::array<bool, 6> lookedUp_{};
    mapi::MapiFunctionTable table_;
};

}  // namespace zel
