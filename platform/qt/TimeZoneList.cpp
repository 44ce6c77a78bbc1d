// Client applications read time zones in the Windows form, so zones are listed by their Windows
// ids (Qt's CLDR mapping) and each record is derived from the actual transitions of a year,
// which covers "last Sunday" and "n-th Sunday" rules without parsing the zone rules themselves.
#include "platform/qt/TimeZoneList.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <atomic>
#include <map>

namespace zel {

namespace {

std::string windowsDaylightName(const std::string& standard) {
    std::string name = standard;
    auto at = name.rfind("Standard");
    if (at != std::string::npos) name.replace(at, 8, "Daylight");
    return name;
}

// A transition as a yearly rule: month, weekday, week of the month (5 = last), local time
// before the change.
TSystemTime ruleOf(const QTimeZone& zone, const QDateTime& atUtc) {
    const int before = zone.offsetFromUtc(atUtc.addSecs(-1));
    const QDateTime local = atUtc.toUTC().addSecs(before);
    const QDate d = local.date();
    const QTime t = local.time();
    TSystemTime s;
    s.wMonth = static_cast<uint16_t>(d.month());
    s.wDayOfWeek = static_cast<uint16_t>(d.dayOfWeek() % 7);  // Qt: Monday 1 .. Sunday 7
    s.wDay = static_cast<uint16_t>(d.day() + 7 > d.daysInMonth() ? 5 : (d.day() - 1) / 7 + 1);
    s.wHour = static_cast<uint16_t>(t.hour());
    s.wMinute = static_cast<uint16_t>(t.minute());
    s.wSecond = static_cast<uint16_t>(t.second());
    return s;
}

TTimeZoneInformation currentZone() {
    return TimeZoneInformationOf(QTimeZone::systemTimeZone());
}

}  // namespace

TTimeZoneInformation TimeZoneInformationOf(const QTimeZone& zone, int year) {
    TTimeZoneInformation tz;
    if (!zone.isValid()) return tz;
    if (year == 0) year = QDate::currentDate().year();
    const QDateTime start(QDate(year, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime end(QDate(year + 1, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime middle(QDate(year, 7, 1), QTime(0, 0), Qt::UTC);
    const int standardOffset = zone.standardTimeOffset(start);

    tz.Bias = -standardOffset / 60;
    const std::string windowsId = QTimeZone::ianaIdToWindowsId(zone.id()).toStdString();
    tz.setStandardName(windowsId.empty() ? zone.id().toStdString() : windowsId);
    tz.setDaylightName(
        windowsDaylightName(windowsId.empty() ? zone.id().toStdString() : windowsId));

    bool sawDaylight = false, sawStandard = false;
    for (const auto& tr : zone.transitions(start, end)) {
        if (tr.daylightTimeOffset > 0 && !sawDaylight) {
            tz.DaylightDate = ruleOf(zone, tr.atUtc);
            tz.DaylightBias = -tr.daylightTimeOffset / 60;
            sawDaylight = true;
        } else if (tr.daylightTimeOffset == 0 && !sawStandard) {
            tz.StandardDate = ruleOf(zone, tr.atUtc);
            sawStandard = true;
        }
    }
    if (!sawDaylight || !sawStandard) {
        // No yearly change (or only a one-off change of the standard offset): no rule.
        tz.StandardDate = TSystemTime{};
        tz.DaylightDate = TSystemTime{};
        tz.DaylightBias = 0;
        tz.Bias = -zone.standardTimeOffset(middle) / 60;
    }
    return tz;
}

namespace {

std::atomic<bool> gBuilt{false};

}  // namespace

bool SystemTimeZonesBuilt() {
    return gBuilt;
}

const std::vector<TTimeZoneEntry>& SystemTimeZones() {
    static const std::vector<TTimeZoneEntry> zones = [] {
        std::map<std::string, std::string> byWindowsId;  // Windows id -> IANA id
        for (const QByteArray& iana : QTimeZone::availableTimeZoneIds()) {
            const QByteArray win = QTimeZone::ianaIdToWindowsId(iana);
            if (win.isEmpty() || byWindowsId.count(win.toStdString())) continue;
            QByteArray preferred = QTimeZone::windowsIdToDefaultIanaId(win);
            if (preferred.isEmpty() || !QTimeZone::isTimeZoneIdAvailable(preferred))
                preferred = iana;
            byWindowsId[win.toStdString()] = preferred.toStdString();
        }
        std::vector<TTimeZoneEntry> list;
        for (const auto& [win, iana] : byWindowsId) {
            QTimeZone zone(QByteArray::fromStdString(iana));
            if (!zone.isValid()) continue;
            TTimeZoneEntry e;
            e.windowsId = win;
            e.ianaId = iana;
            e.info = TimeZoneInformationOf(zone);
            e.info.setStandardName(win);
            e.info.setDaylightName(windowsDaylightName(win));
            e.displayName = TimeZoneDisplayName(e.info);
            list.push_back(std::move(e));
        }
        std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
            if (a.info.Bias != b.info.Bias) return a.info.Bias > b.info.Bias;
            return a.displayName < b.displayName;
        });
        gBuilt = true;
        return list;
    }();
    return zones;
}

void InstallSystemTimeZoneProvider() {
    SetSystemTimeZoneProvider(&currentZone);
}

void LoadSystemTimeZones() {
    SystemTimeZones();
    InstallSystemTimeZoneProvider();
}

}  // namespace zel
