// One interpreter for every name table, so that the tables stay pure data and a fault in the
// reading of a class or an action is mended in one place.
#include "guardian/NameStateMachine.h"

#include "platform/text/AsciiText.h"

namespace zel {

namespace {

bool grants(const TNameScopeInfo& scope, TScopeNeed need) {
    switch (need) {
        case TScopeNeed::None:
            return true;
        case TScopeNeed::Remote:
            return scope.remote;
        case TScopeNeed::NamedSystem:
            return scope.namedSystem;
        case TScopeNeed::AllSystems:
            return scope.allSystems;
        case TScopeNeed::Wildcards:
            return scope.wildcards;
    }
    return false;
}

}  // namespace

bool runStateTable(std::span<const TStateRow> table, std::string_view text, tONameType scope,
                   bool keywordsAllowed, int lengthLimit) {
    const TNameScopeInfo info = nameScopeInfo(scope);
    size_t state = 0;
    int count = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        const TCharClass cls = i < text.size() ? charClassOf(text[i]) : TCharClass::End;
        const TStateCell& cell = table[state][size_t(cls)];
        if (!cell.defined || !grants(info, cell.need)) return false;
        switch (cell.action) {
            case TStateAction::Count:
                if (++count > 8) return false;
                break;
            case TStateAction::CountToLimit:
                if (++count > lengthLimit) return false;
                break;
            case TStateAction::RestartCount:
                count = 0;
                break;
            case TStateAction::GoOn:
                break;
            case TStateAction::Accept:
                return true;
            case TStateAction::Keyword: {
                const std::string_view rest = text.substr(i);
                return keywordsAllowed &&
                       (SameTextAscii(rest, "NAMED") || SameTextAscii(rest, "UNNAMED"));
            }
        }
        state = cell.next;
    }
    return false;  // the end class never reached an Accept
}

}  // namespace zel
