// The 12-byte block: B1, B2, B11, B12 carry the generator state S that the keystream starts
// from; B3..B10 are the password (or filler) XOR one keystream byte each. Decoding needs nothing
// but the block itself, which is why the state must be exactly this generator's.
#include "store/PasswordScrambler.h"

#include <array>
#include <chrono>
#include <stdexcept>

#include "store/StringUtils.h"

namespace zel {

namespace {

TPasswordRandom& processRandom() {
    // Built on first use and kept for the life of the process. ScramblePassword and
    // UnscramblePassword draw from this one object, so each call changes what the next one
    // produces.
    static TPasswordRandom random(0);
    return random;
}

// Gives 1 to 255, never 0, so the XOR changes every byte it is applied to.
uint8_t keystreamByte(TPasswordRandom& random) {
    return static_cast<uint8_t>(random.below(255) + 1);
}

}  // namespace

uint32_t TPasswordRandom::below(uint32_t n) {
    state_ = state_ * 134775813u + 1u;
    // Takes the high half of a 64-bit product instead of a remainder: with n = 255, state
    // 0x80000000 gives 127. The cast must come before the multiplication, or the high half would
    // be lost.
    return static_cast<uint32_t>((static_cast<uint64_t>(state_) * n) >> 32);
}

void TPasswordRandom::reseedFromClock() {
    auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
    state_ =
        static_cast<uint32_t>(ticks) ^ static_cast<uint32_t>(static_cast<uint64_t>(ticks) >> 32);
}

std::optional<std::string> CheckStorablePassword(std::string_view password) {
    for (char c : password) {
        // The cast matters where char is signed: a byte of 128 or above would otherwise compare as
        // negative and pass. This test precedes the length test, so a long password with such a
        // byte gets this message.
        if (static_cast<unsigned char>(c) >= 128) {
            return std::string(
                "Password Error:\r\nA stored password can only hold plain ASCII characters "
                "(letters, digits and the usual punctuation). Please choose another password.");
        }
    }
    if (password.size() > kMaxStoredPasswordLength) {
        return std::string(
            "Password Error:\r\nA stored password can hold at most eight characters. Please "
            "choose a shorter password or do not store it.");
    }
    return std::nullopt;
}

void ScramblePasswordWith(TPasswordRandom& random, std::string& text) {
    // Checked before the first draw, so a refused password leaves both the text and the generator
    // unchanged.
    if (auto problem = CheckStorablePassword(text)) throw std::invalid_argument(*problem);
    std::array<uint8_t, 12> block{};
    // Filler is 128 to 253, above any storable character; that is how decoding tells it from the
    // password. All twelve bytes are drawn, even those overwritten below, because each draw moves
    // the state.
    for (auto& b : block) b = static_cast<uint8_t>(random.below(126) + 128);
    // Must be read after the filler draws and before the first keystream byte, the point where
    // decoding resumes. For S = 0x11223344 the block gets B1 = 22, B2 = 33, B11 = 44 and B12 = 11.
    const uint32_t s = random.state();
    block[0] = static_cast<uint8_t>(s >> 16);
    block[1] = static_cast<uint8_t>(s >> 8);
    block[10] = static_cast<uint8_t>(s);
    block[11] = static_cast<uint8_t>(s >> 24);
    for (size_t i = 0; i < kMaxStoredPasswordLength; ++i) {
        uint8_t plain = i < text.size() ? static_cast<uint8_t>(text[i]) : block[i + 2];
        block[i + 2] = plain ^ keystreamByte(random);
    }
    std::string stored;
    stored.reserve(24);
    for (uint8_t b : block) stored += IntToFixedHex(b, 2);
    text = std::move(stored);
}

void UnscramblePasswordWith(TPasswordRandom& random, std::string& text) {
    std::array<uint8_t, 12> block{};
    for (size_t i = 0; i < block.size(); ++i) {
        // The guard keeps substr from throwing on a start beyond the end when the text is shorter
        // than 24 digits.
        std::string_view pair = 2 * i < text.size() ? std::string_view(text).substr(2 * i, 2) : "";
        block[i] = static_cast<uint8_t>(FixedHexToInt(pair));
    }
    random.setState(uint32_t{block[11]} << 24 | uint32_t{block[0]} << 16 | uint32_t{block[1]} << 8 |
                    block[10]);
    std::string password;
    for (size_t i = 2; i < 10; ++i) {
        uint8_t c = block[i] ^ keystreamByte(random);
        // A keystream byte is drawn for each position, kept or not, so later positions stay in
        // step. For "AB", B3 and B4 give the characters and B5 to B10 decode to filler, which is
        // dropped here.
        if (c < 128) password += static_cast<char>(c);
    }
    // Otherwise the generator would go on from the state held in the decoded block, and the next
    // scramble with it would follow from that block.
    random.reseedFromClock();
    text = std::move(password);
}

void ScramblePassword(std::string& text) {
    ScramblePasswordWith(processRandom(), text);
}

void UnscramblePassword(std::string& text) {
    UnscramblePasswordWith(processRandom(), text);
}

}  // namespace zel
