/*
 * Checks which summary rows a text filter keeps: the text must occur inside a single column, with
 * case ignored. A table of texts runs against one fixed row, and a second test covers a row whose
 * columns are empty.
 */
#include "store/SessionFilter.h"

#include <gtest/gtest.h>

namespace {

zel::SessionSummaryRow row() {
    zel::SessionSummaryRow r;
    r.name = "Payroll Prod";
    // The comment begins with two-byte UTF-8 letters so that folding beyond ASCII is tried: C3 9C
    // is the upper case of C3 BC.
    r.setColumns("10.20.30.40", "3000", "$ZEL", "Gr\xC3\xBC\xC3\x9F Night batch");
    return r;
}

struct Case {
    const char* text;
    bool found;
    const char* why;
};

TEST(TSessionFilter, FindsTextInAnyListedColumnWithoutCase) {
    const Case cases[] = {
        {"", true, "an empty filter hides nothing"},
        {"payroll", true, "name, lower case"},
        {"PROD", true, "name, upper case"},
        {"roll pr", true, "across a blank"},
        {"20.30", true, "address"},
        {"300", true, "port"},
        {"$zel", true, "server"},
        {"night BATCH", true, "comment, mixed case"},
        {"GR\xC3\x9C", true, "Latin-1 letters of UTF-8 without case"},
        {"gr\xC3\xBC\xC3\x9F", true, "the same letters as stored"},
        {"payroll prod ", false, "a trailing blank is part of the text"},
        {"Payroll10", false, "no text across two columns"},
        {"4000", false, "no column holds it"},
        {"Payroll Production", false, "longer than the column"},
    };
    for (const auto& c : cases) {
        zel::TSessionFilter filter(c.text);
        EXPECT_EQ(filter.matches(row()), c.found) << c.why << ": \"" << c.text << "\"";
    }
}

TEST(TSessionFilter, EmptyColumnsAndEmptyFilter) {
    zel::SessionSummaryRow empty;
    EXPECT_TRUE(zel::TSessionFilter().matches(empty));
    EXPECT_TRUE(zel::TSessionFilter().empty());
    EXPECT_FALSE(zel::TSessionFilter("a").matches(empty));
    // The filter hands its text back in the original case, although matching ignores case.
    EXPECT_EQ(zel::TSessionFilter("Mixed Case").text(), "Mixed Case");
}

}  // namespace
