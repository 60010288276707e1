/*
 * Checks how the platform record is read: readPlatformPages splits one field on '|' and needs at
 * least four parts, taking home, registration and notice from the first, second and fourth, and
 * readPlatformRecord applies it to the first row of a gateway answer.
 */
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

    // Parts after the fourth are ignored.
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

TEST(PlatformRecord, FieldOneOfRowOne)
{
    EXPECT_EQ(platformStatement(), ql::engine::text::gbk("select 信息 from 配置 where 版本='平台'"));
    // A default-constructed answer holds no rows, so nothing is read; once rows are set, only the
    // first one is split.
    ql::engine::gateway::QueryAnswer answer;
    EXPECT_FALSE(readPlatformRecord(answer)); // unreachable gateway: no rows
    answer.result = 1;
    answer.rows = {"h|r|x|n", "other|row|x|y"};
    auto pages = readPlatformRecord(answer);
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->home, "h");
    EXPECT_EQ(pages->notice, "n");
}
