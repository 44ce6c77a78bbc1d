/*
 * Checks that the zone id read from Windows is a non-empty key name, and that the clock's own
 * record carries the same name or "UTC".
 */
#include "platform/timezones/MachineZoneId.h"

#include <gtest/gtest.h>

#include "platform/timezones/ClockTimeZone.h"

TEST(MachineZoneId, IsTheKeyNameOfTheZoneWindowsIsSetTo) {
    const std::string id = zel::machineZoneId();
    ASSERT_FALSE(id.empty()) << "Windows is always set to a zone of its list";
    EXPECT_EQ(id.find('/'), std::string::npos) << id << ": a key name, not an IANA id";
    const std::string named = zel::ClockTimeZoneInformation().standardName();
    EXPECT_TRUE(named == id || named == "UTC") << named << " for " << id;
}
