#include "dialogs/platformwindow.h"

#include "text/gbk.h"

#include <gtest/gtest.h>

using namespace ql::engine::dialogs;

TEST(PlatformPages, FourPartsOrMoreGiveTheAddressesAndTheNotice)
{
    auto pages = readPlatformPages("http://h/home|http://h/reg|http://h/help|notice");
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->home, "http://h/home");
    EXPECT_EQ(pages->registration, "http://h/reg");
    EXPECT_EQ(pages->notice, "notice");

    pages = readPlatformPages("a|b|c|d|e");
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->notice, "d");

    // Empty parts still count; an empty notice is a notice.
    pages = readPlatformPages("a|||");
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->home, "a");
    EXPECT_EQ(pages->registration, "");
    EXPECT_EQ(pages->notice, "");
}

TEST(PlatformPages, FewerThanFourPartsGiveNothing)
{
    for (const char *field : {"http://h/home|http://h/reg|http://h/help", "http://h/home|http://h/reg", "http://h", ""})
        EXPECT_FALSE(readPlatformPages(field)) << field;
}

TEST(PlatformProgress, FinishedShowsAsEmpty)
{
    EXPECT_EQ(shownProgress(0), 0);
    EXPECT_EQ(shownProgress(37), 37);
    EXPECT_EQ(shownProgress(99), 99);
    EXPECT_EQ(shownProgress(100), 0);
}

TEST(PlatformLayout, FollowsTheWindowSize)
{
    struct Case {
        int windowWidth, clientWidth, clientHeight;
        PlatformLayout expected;
    };
    const Case cases[] = {
        // The opening size: the client area of 863 × 547.
        {863, 863, 547, {835, 495, 507, 511, 775, 431}},
        // A frame of 8 px either side: the window is wider than its client area.
        {1016, 1000, 700, {988, 648, 660, 664, 912, 584}},
        // Narrower than 432: the notice box's width is zero or below.
        {432, 432, 300, {404, 248, 260, 264, 344, 0}},
        {300, 300, 200, {272, 148, 160, 164, 212, -132}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(platformLayout(c.windowWidth, c.clientWidth, c.clientHeight), c.expected) << c.windowWidth;
}

TEST(PlatformRecord, FieldOneOfRowOne)
{
    EXPECT_EQ(platformStatement(), ql::engine::text::gbk("select 信息 from 配置 where 版本='平台'"));
    ql::engine::gateway::QueryAnswer answer;
    EXPECT_FALSE(readPlatformRecord(answer)); // unreachable gateway: no rows
    answer.result = 1;
    answer.rows = {"h|r|x|n", "other|row|x|y"};
    auto pages = readPlatformRecord(answer);
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->home, "h");
    EXPECT_EQ(pages->notice, "n");
}
