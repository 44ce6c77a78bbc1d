/*
 * Converts the zone record between its fixed byte layout and a struct, and its name fields between
 * UTF-16 and UTF-8, and builds the label shown for a zone. Writer and reader walk the fields in
 * the same order, because nothing in the bytes marks where a field starts: a change on one side
 * needs the same change on the other. The current zone comes from a function pointer in a
 * file-level variable, so a provider has to be set before the first query that should see it.
 */
#include "platform/timezones/TimeZoneInformation.h"

#include <algorithm>
#include <cstdio>

#include "platform/text/TextEncodings.h"

namespace zel {

namespace {

void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, int32_t v) {
    // Shifting the unsigned form gives the two's complement bytes, low byte first: -60 is written
    // as C4 FF FF FF.
    auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}
void putTime(std::vector<uint8_t>& out, const TSystemTime& t) {
    for (uint16_t v :
         {t.wYear, t.wMonth, t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds})
        put16(out, v);
}

struct Reader {
    const std::vector<uint8_t>& b;
    size_t pos = 0;
    // Past the end this yields 0 and still advances, which is how short input fills the remaining
    // fields with zeros.
    uint8_t byte() { return pos < b.size() ? b[pos++] : (++pos, 0); }
    uint16_t u16() {
        // Read in its own statement because the operands of | have no fixed evaluation order, and
        // the low byte must be taken first.
        uint16_t lo = byte();
        return static_cast<uint16_t>(lo | (byte() << 8));
    }
    int32_t i32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(byte()) << (8 * i);
        return static_cast<int32_t>(v);
    }
    TSystemTime time() {
        TSystemTime t;
        t.wYear = u16();
        t.wMonth = u16();
        t.wDayOfWeek = u16();
        t.wDay = u16();
        t.wHour = u16();
        t.wMinute = u16();
        t.wSecond = u16();
        t.wMilliseconds = u16();
        return t;
    }
};

std::string fromUtf16(const std::array<uint16_t, 32>& units) {
    std::u16string text;
    // The size test ends the loop for a field whose 32 units hold no zero.
    for (size_t i = 0; i < units.size() && units[i] != 0; ++i)
        text += static_cast<char16_t>(units[i]);
    return utf16ToUtf8(text);
}

// At most 31 UTF-16 units (the last unit stays zero), never half of a surrogate pair.
std::array<uint16_t, 32> toUtf16(const std::string& s) {
    std::array<uint16_t, 32> units{};
    std::u16string text = utf8ToUtf16(s);
    size_t n = std::min<size_t>(text.size(), 31);
    // 30 letters and one emoji make 32 units: the cut at 31 would keep only the emoji's high
    // surrogate, so 30 units are copied.
    if (n == 31 && text[30] >= 0xD800 && text[30] < 0xDC00) n = 30;
    std::copy_n(text.begin(), n, units.begin());
    return units;
}

TimeZoneProvider provider = nullptr;

}  // namespace

std::vector<uint8_t> TTimeZoneInformation::toBytes() const {
    std::vector<uint8_t> out;
    out.reserve(kByteSize);
    put32(out, Bias);
    for (uint16_t u : StandardName) put16(out, u);
    putTime(out, StandardDate);
    put32(out, StandardBias);
    for (uint16_t u : DaylightName) put16(out, u);
    putTime(out, DaylightDate);
    put32(out, DaylightBias);
    return out;
}

TTimeZoneInformation TTimeZoneInformation::fromBytes(const std::vector<uint8_t>& bytes) {
    Reader r{bytes};
    TTimeZoneInformation tz;
    tz.Bias = r.i32();
    for (auto& u : tz.StandardName) u = r.u16();
    tz.StandardDate = r.time();
    tz.StandardBias = r.i32();
    for (auto& u : tz.DaylightName) u = r.u16();
    tz.DaylightDate = r.time();
    tz.DaylightBias = r.i32();
    return tz;
}

std::string TTimeZoneInformation::standardName() const {
    return fromUtf16(StandardName);
}
std::string TTimeZoneInformation::daylightName() const {
    return fromUtf16(DaylightName);
}
void TTimeZoneInformation::setStandardName(const std::string& utf8) {
    StandardName = toUtf16(utf8);
}
void TTimeZoneInformation::setDaylightName(const std::string& utf8) {
    DaylightName = toUtf16(utf8);
}

std::string TimeZoneDisplayName(const TTimeZoneInformation& zone) {
    // Widened before negation, since the lowest int32 value has no positive counterpart in 32
    // bits.
    const int64_t minutes = -static_cast<int64_t>(zone.Bias);
    // The sign is printed separately, so that offsets under an hour keep it: Bias 30 gives
    // "(UTC-00:30) ", Bias -330 gives "(UTC+05:30) ".
    const int64_t a = minutes < 0 ? -minutes : minutes;
    char offset[32];
    std::snprintf(offset, sizeof offset, "(UTC%c%02lld:%02lld) ", minutes < 0 ? '-' : '+',
                  static_cast<long long>(a / 60), static_cast<long long>(a % 60));
    return offset + zone.standardName();
}

void SetSystemTimeZoneProvider(TimeZoneProvider p) {
    provider = p;
}
TTimeZoneInformation SystemTimeZoneInformation() {
    return provider ? provider() : TTimeZoneInformation{};
}

}  // namespace zel
