/*
 * Checks the text form of a GUID in both directions: parsing takes upper or lower case digits with
 * both braces or with none, and formatting gives upper case with braces. Text that breaks the form
 * must be refused without touching the caller's GUID.
 */
#include <gtest/gtest.h>

#include "platform/com/types.h"

TEST(Guid, ParsesAndFormats)
{
    constexpr GUID expected = MakeGuid("1B5987CD-0458-430C-BBAB-F45D519ED2E0");
    const char* accepted[] = {
        "{1B5987CD-0458-430C-BBAB-F45D519ED2E0}",
        "1B5987CD-0458-430C-BBAB-F45D519ED2E0",
        "{1b5987cd-0458-430c-bbab-f45d519ed2e0}",
    };
    for (const char* text : accepted) {
        SCOPED_TRACE(text);
        GUID g{};
        ASSERT_TRUE(GuidFromString(text, &g));
        EXPECT_EQ(expected, g);
    }
    EXPECT_EQ("{1B5987CD-0458-430C-BBAB-F45D519ED2E0}", GuidToString(expected));
    EXPECT_EQ("{00000000-0000-0000-0000-000000000000}", GuidToString(GUID_NULL));
}

TEST(Guid, RejectsMalformedText)
{
    const char* rejected[] = {
        "",
        "{1B5987CD-0458-430C-BBAB-F45D519ED2E0",  // one brace
        "1B5987CD-0458-430C-BBAB-F45D519ED2E0}",
        "{1B5987CD-0458-430C-BBAB-F45D519ED2E}",  // short
        "{1B5987CD-0458-430C-BBAB-F45D519ED2E00}",  // long
        "{1B5987CD+0458-430C-BBAB-F45D519ED2E0}",  // separator
        "{1B5987CD-0458-430C-BBABF-45D519ED2E0}",  // separator moved
        "{1B5987CG-0458-430C-BBAB-F45D519ED2E0}",  // not hex
        " {1B5987CD-0458-430C-BBAB-F45D519ED2E0}",
    };
    for (const char* text : rejected) {
        SCOPED_TRACE(text);
        // The GUID starts with a recognisable value, so a parse that fails halfway after storing
        // some of its fields shows up in the comparison below.
        GUID g = MakeGuid("11111111-2222-3333-4444-555555555555");
        EXPECT_FALSE(GuidFromString(text, &g));
        EXPECT_EQ(MakeGuid("11111111-2222-3333-4444-555555555555"), g);
    }
}
