#pragma once
// Stored form of a session's logon password: 24 upper-case hexadecimal digits that client
// applications decode with the same generator, so every step here is fixed.
//
// Contract
// - One process-wide generator state drives ScramblePassword and UnscramblePassword. It is 0 when
//   the process starts; only UnscramblePassword changes it other than by drawing (it leaves it
//   reseeded from the clock). Nothing else in the program draws from it. UI thread only.
// - ScramblePassword replaces the text with its 24-digit stored form. Only passwords that
//   CheckStorablePassword accepts can be stored: a longer password or one with a character of
//   128 or above raises std::invalid_argument with the same message, it is never cut.
// - UnscramblePassword replaces a stored form with the password. It never fails: lower-case digits
//   read like upper-case ones, missing or bad digit pairs count as the byte 0, and decoded
//   characters of 128 and above are dropped.
// - TPasswordRandom and the *With variants expose the same steps on a generator the caller owns,
//   for tools that must reproduce a stored form; they never touch the process-wide state.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zel {

// The linear congruential generator of the stored form.
class TPasswordRandom {
  public:
    explicit TPasswordRandom(uint32_t state = 0) : state_(state) {}
    uint32_t state() const { return state_; }
    void setState(uint32_t state) { state_ = state; }
    // Steps the state and returns a number from 0 to n - 1.
    uint32_t below(uint32_t n);
    void reseedFromClock();

  private:
    uint32_t state_;
};

// Most characters a stored password can hold.
constexpr size_t kMaxStoredPasswordLength = 8;

// std::nullopt when the password fits the stored form; otherwise the message to show
// ("Password Error:" CR LF and the reason).
std::optional<std::string> CheckStorablePassword(std::string_view password);

void ScramblePassword(std::string& text);
void UnscramblePassword(std::string& text);

void ScramblePasswordWith(TPasswordRandom& random, std::string& text);
// Decodes with `random` and leaves it reseeded from the clock.
void UnscramblePasswordWith(TPasswordRandom& random, std::string& text);

}  // namespace zel
