#pragma once
// The address book of a mail system without one of its own (Linux): picking one recipient and
// resolving a typed name, as Simple MAPI's MAPIAddress and MAPIResolveName do.
//
// Contract
// - IsPlausibleMailAddress: local part "@" domain; the local part non-empty, without blanks,
//   control characters or any of ()<>[],;:\" ; the domain one or more dot-separated labels of
//   letters, digits, "-" (not at a label's ends) or non-ASCII bytes. No mail server is asked.
// - ResolveRecipientText: "Display Name <user@host>" (the name may be quoted) or a bare address
//   gives 0 with name and address (a bare address, or an empty display name, gives the address as
//   the name); text without a plausible address gives 14 (unknown recipient) and leaves the
//   recipient as it was. The recipient's class is 1 (To).
// - The recipient window is installed by the GUI (SetRecipientPrompt; it returns the previous
//   one). AddressBookAddress asks it for one recipient: 0 with exactly that recipient, 1 when the
//   user cancels or no window is installed.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/mapi/SimpleMapi.h"

namespace zel::mapi {

bool IsPlausibleMailAddress(std::string_view address);
MapiResult ResolveRecipientText(std::string_view text, MapiRecipDesc& recipient);

// Asks the user for one recipient; nothing when cancelled. The caption may be empty.
using RecipientPrompt = std::function<std::optional<MapiRecipDesc>(const std::string& caption)>;
RecipientPrompt SetRecipientPrompt(RecipientPrompt prompt);
MapiResult AddressBookAddress(const std::string& caption, std::vector<MapiRecipDesc>& picked);

}  // namespace zel::mapi
