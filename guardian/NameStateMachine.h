#pragma once
// The finite state machine behind the Guardian name rules.
//
// A rule is written as data: rows of transitions (state, character classes, next state, action,
// permission needed). compileStateTable turns the rows into a dense [state][class] matrix at
// compile time; a row naming a state beyond the table, or a second row for the same state and
// class, stops the compilation. runStateTable reads the text one character class at a time, the
// end class last, starting in state 0 with a count of 0:
//   - a class that the state does not list, or a permission the name scope does not grant, makes
//     the text not valid;
//   - Count adds one and refuses a count above 8; CountToLimit adds one and refuses a count above
//     the length limit; RestartCount sets the count to 0; GoOn leaves it;
//   - Accept makes the text valid; Keyword makes it valid when keywords are allowed and the rest of
//     the text from this character is "NAMED" or "UNNAMED" (without regard to case).
// Reaching the end without Accept makes the text not valid. Pure, no allocation, never raises.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string_view>

#include "guardian/CharClass.h"
#include "guardian/NameScope.h"

namespace zel {

enum class TStateAction : uint8_t { Count, CountToLimit, RestartCount, GoOn, Accept, Keyword };
enum class TScopeNeed : uint8_t { None, Remote, NamedSystem, AllSystems, Wildcards };

// A set of character classes, written in the tables as `kAsterisk | kQuestion`.
struct TClassSet {
    uint16_t bits = 0;
    constexpr TClassSet operator|(TClassSet other) const { return {uint16_t(bits | other.bits)}; }
    constexpr bool has(TCharClass c) const { return (bits >> int(c)) & 1u; }
};

constexpr TClassSet classSet(TCharClass c) {
    return {uint16_t(1u << int(c))};
}

inline constexpr TClassSet kLetter = classSet(TCharClass::Letter);
inline constexpr TClassSet kDigit = classSet(TCharClass::Digit);
inline constexpr TClassSet kBackslash = classSet(TCharClass::Backslash);
inline constexpr TClassSet kDollar = classSet(TCharClass::Dollar);
inline constexpr TClassSet kPeriod = classSet(TCharClass::Period);
inline constexpr TClassSet kHash = classSet(TCharClass::Hash);
inline constexpr TClassSet kAsterisk = classSet(TCharClass::Asterisk);
inline constexpr TClassSet kQuestion = classSet(TCharClass::Question);
inline constexpr TClassSet kBlank = classSet(TCharClass::Blank);
inline constexpr TClassSet kEnd = classSet(TCharClass::End);

struct TTransition {
    uint8_t state;
    TClassSet on;
    uint8_t next;
    TStateAction action;
    TScopeNeed need = TScopeNeed::None;
};

struct TStateCell {
    bool defined = false;
    uint8_t next = 0;
    TStateAction action = TStateAction::GoOn;
    TScopeNeed need = TScopeNeed::None;
};

using TStateRow = std::array<TStateCell, kCharClassCount>;

template <size_t States>
using TStateMatrix = std::array<TStateRow, States>;

// Builds the matrix from one or more lists of rows (a rule may share rows with another).
template <size_t States>
constexpr TStateMatrix<States> compileStateTable(
    std::initializer_list<std::span<const TTransition>> parts) {
    TStateMatrix<States> m{};
    for (auto part : parts) {
        for (const TTransition& t : part) {
            if (t.state >= States || t.next >= States) {
                throw std::logic_error("state table row outside the table");
            }
            for (int c = 0; c < kCharClassCount; ++c) {
                if (!t.on.has(TCharClass(c))) continue;
                TStateCell& cell = m[t.state][c];
                if (cell.defined) throw std::logic_error("two rows for one state and class");
                cell = {true, t.next, t.action, t.need};
            }
        }
    }
    return m;
}

bool runStateTable(std::span<const TStateRow> table, std::string_view text, tONameType scope,
                   bool keywordsAllowed, int lengthLimit);

}  // namespace zel
