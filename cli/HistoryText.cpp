// An import of ten thousand sessions is one entry: a line of the listing names a few of them and
// counts the rest, so that the listing stays one line per entry.
#include "cli/HistoryText.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace zel::cli {

namespace {

constexpr size_t kNamesShown = 3;

std::tm localTm(int64_t atMs) {
    const auto seconds = static_cast<std::time_t>(atMs / 1000);
    std::tm tm{};
    if (const std::tm* local = std::localtime(&seconds)) tm = *local;
    return tm;
}

std::string formatTm(const std::tm& tm, const char* format) {
    char buffer[64];
    const size_t n = std::strftime(buffer, sizeof buffer, format, &tm);
    return std::string(buffer, n);
}

}  // namespace

std::string localTimeText(int64_t atMs) {
    return formatTm(localTm(atMs), "%Y-%m-%d %H:%M:%S");
}

std::string isoTimeText(int64_t atMs) {
    // The offset is worked out from the local and the UTC calendar time: strftime's %z gives the
    // zone's name instead on Windows, and +0100 where ISO 8601 readers expect +01:00.
    const auto seconds = static_cast<std::time_t>(atMs / 1000);
    const std::tm local = localTm(atMs);
    std::tm utc{};
    if (const std::tm* u = std::gmtime(&seconds)) utc = *u;
    const auto days = std::chrono::sys_days(std::chrono::year_month_day(
        std::chrono::year(local.tm_year + 1900), std::chrono::month(local.tm_mon + 1),
        std::chrono::day(local.tm_mday)));
    const auto utcDays = std::chrono::sys_days(std::chrono::year_month_day(
        std::chrono::year(utc.tm_year + 1900), std::chrono::month(utc.tm_mon + 1),
        std::chrono::day(utc.tm_mday)));
    const long offsetMinutes =
        static_cast<long>((days - utcDays).count()) * 1440 +
        (local.tm_hour - utc.tm_hour) * 60 + (local.tm_min - utc.tm_min);
    const long magnitude = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    char zone[16];
    std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", offsetMinutes < 0 ? '-' : '+',
                  magnitude / 60, magnitude % 60);
    return formatTm(local, "%Y-%m-%dT%H:%M:%S") + zone;
}

std::string jsonString(std::string_view text) {
    static const char hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            out += "\\u00";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;  // UTF-8 passes as it is
        }
    }
    return out + "\"";
}

std::vector<std::string> sessionNames(const history::HistoryEntry& entry) {
    std::vector<std::string> names;
    for (const auto& key : entry.keys)
        if (!key.session.empty()) names.push_back(key.displayName());
    return names;
}

std::vector<std::string> otherKeyNames(const history::HistoryEntry& entry) {
    std::vector<std::string> names;
    for (const auto& key : entry.keys)
        if (key.session.empty()) names.push_back(key.displayName());
    return names;
}

std::string shortNameList(const std::vector<std::string>& names) {
    std::string out;
    if (names.size() > kNamesShown + 1) out = std::to_string(names.size()) + " sessions: ";
    for (size_t i = 0; i < names.size(); ++i) {
        if (i == kNamesShown && names.size() > kNamesShown + 1) {
            out += " and " + std::to_string(names.size() - kNamesShown) + " more";
            break;
        }
        if (i > 0) out += ", ";
        out += names[i];
    }
    return out;
}

std::string entryLabel(const history::HistoryEntry& entry) {
    return std::to_string(entry.id) + " (" + entry.what + ")";
}

}  // namespace zel::cli
