// Feeds arbitrary bytes to every Guardian name check and to combo validation, and checks the
// properties that must hold for any text: no crash or overrun, a wider name scope never refuses
// what a narrower one accepts, and a refused validation always says what it found.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "guardian/GuardianNames.h"
#include "store/TextToInt.h"
#include "guardian/ZELComboValidation.h"

using namespace zel;

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte picks the combo type and the scope; the rest is the text.
    const uint8_t selector = data[0];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    for (int kind = -1; kind <= 14; ++kind) {
        bool specific[kNameScopeCount];
        for (int s = 0; s < kNameScopeCount; ++s) {
            specific[s] = isValidGuardianName(kind, text, tONameType(s));
        }
        // ONT_AnyNetwork grants every permission: it accepts whatever any scope accepts.
        for (int s = 0; s < kNameScopeCount; ++s) require(!specific[s] || specific[ONT_AnyNetwork]);
    }
    (void)isValidSystemName(text, true);
    require(!isValidSystemName(text, false) || isValidSystemName(text, true));
    (void)isValidOutputFileName(text);
    (void)isValidUserName(text);
    (void)isValidIdNumber(text);
    (void)textToInt(text);
    (void)objectTypeFromName(text);

    const auto type = TZELComboType(selector % kZELComboTypeCount);
    const auto menu = buildZELComboMenu(type, {}, selector & 0x40, true);
    TZELComboRules rules;
    rules.cType = type;
    rules.cOnameType = tONameType((selector >> 3) % kNameScopeCount);
    rules.cLLimit = -5;
    rules.cULimit = 40;
    rules.cOptions = {ccoMustEnter};
    rules.menu = menu;
    rules.currentYear = 2025;
    const TZELValidation result = validateZELCombo(rules, text);
    require(result.message.ends_with(".  No entry found") ||
            result.message.find(".  Found ") != std::string::npos);
    return 0;
}
