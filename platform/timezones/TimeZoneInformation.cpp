#include "platform/timezones/TimeZoneInformation.h"

namespace zel {

namespace {

void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, int32_t v) {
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
    uint8_t byte() { return pos < b.size() ? b[pos++] : (++pos, 0); }
    uint16_t u16() {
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
    std::string out;
    for (size_t i = 0; i < units.size() && units[i] != 0; ++i) {
        uint32_t cp = units[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// Decodes UTF-8 into at most 31 UTF-16 units (the last unit stays zero); malformed bytes
// become U+FFFD.
std::array<uint16_t, 32> toUtf16(const std::string& s) {
    std::array<uint16_t, 32> units{};
    size_t n = 0;
    for (size_t i = 0; i < s.size() && n < 31;) {
        auto c = static_cast<unsigned char>(s[i]);
        uint32_t cp = 0xFFFD;
        size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 6 && i + 1 < s.size()) {
            cp = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F);
            len = 2;
        } else if ((c >> 4) == 14 && i + 2 < s.size()) {
            cp = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
            len = 3;
        } else if ((c >> 3) == 30 && i + 3 < s.size()) {
            cp = ((c & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) |
                 (s[i + 3] & 0x3F);
            len = 4;
        }
        i += len;
        if (cp >= 0x10000) {
            if (n + 2 > 31) break;
            cp -= 0x10000;
            units[n++] = static_cast<uint16_t>(0xD800 + (cp >> 10));
            units[n++] = static_cast<uint16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            units[n++] = static_cast<uint16_t>(cp);
        }
    }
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

void SetSystemTimeZoneProvider(TimeZoneProvider p) {
    provider = p;
}
TTimeZoneInformation SystemTimeZoneInformation() {
    return provider ? provider() : TTimeZoneInformation{};
}

}  // namespace zel
