/*
 * Runs tables of texts through the IPv4 and IPv6 checks, with emphasis on forms where their rules
 * differ from common address parsers.
 */
#include "store/IpAddress.h"

#include <gtest/gtest.h>

namespace {

struct AddressCase {
    const char* text;
    bool valid;
};

TEST(IpAddress, IPv4) {
    // Blanks around a number and leading zeros pass, but a tab, a sign, a hexadecimal prefix, an
    // empty group or a number above 255 does not.
    const AddressCase cases[] = {
        {"10.0.0.1", true},           {"10.0.0", false},
        {"10.0.0.256", false},        {"10.0.0.1.5", false},
        {"010.0.0.1", true},          {"1 . 2 . 3 . 4", true},
        {" 10.0.0.1 ", true},         {"0.0.0.0", true},
        {"255.255.255.255", true},    {"1..2.3", false},
        {"+1.2.3.4", false},          {"1.2.3.-4", false},
        {"1.2.3.4.", false},          {"", false},
        {"1.2.3.0x1", false},         {"1.2.3.\t4", false},
        {"1.2.3.99999999999", false},
    };
    for (const auto& c : cases) EXPECT_EQ(zel::IsIPv4Address(c.text), c.valid) << c.text;
}

TEST(IpAddress, IPv6) {
    // Some results are particular to this check: "1:2" passes with two groups, "1::" fails
    // although "::1" passes, the part after % must be digits, and an embedded IPv4 address is
    // refused.
    const AddressCase cases[] = {
        {"::", true},
        {"::1", true},
        {"fe80::1%12", true},
        {"fe80::1%eth0", false},
        {"1::2::3", false},
        {"1:2:3:4:5:6:7:8:9", false},
        {"12345::1", false},
        {"abcd", false},
        {"1::", false},
        {"1:2", true},
        {"1:2:3:4:5:6:7:8", true},
        {"2001:DB8::ff00:42:8329", true},
        {"0000:0000::FFFF", true},
        {"fe80::1%", false},
        {"fe80%1::1", false},
        {"1 : 2", true},
        {"", false},
        {":", false},
        {":::", false},
        {"1:2:3:4:5:6:7::8", false},  // the empty group counts: nine groups
        {"1:2:3:4:5:6::8", true},
        {"::1.2.3.4", false},
        {"g::1", false},
    };
    for (const auto& c : cases) EXPECT_EQ(zel::IsIPv6Address(c.text), c.valid) << c.text;
}

}  // namespace
