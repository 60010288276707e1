#include "schedule/drawschedule.h"

#include "text/gbk.h"

#include <gtest/gtest.h>

using namespace ql::engine;
using namespace ql::engine::schedule;
using draws::LotteryKind;
using text::DateTime;

namespace {

DateTime at(int h, int m, int s, int day = 10)
{
    return {2015, 10, day, h, m, s};
}

} // namespace

TEST(DrawSchedule, EdgeCases)
{
    struct Case {
        LotteryKind kind;
        DateTime now, next;
    } cases[] = {
        {LotteryKind::Chongqing, at(9, 59, 59), at(10, 0, 0)},
        {LotteryKind::Chongqing, at(10, 0, 0), at(10, 10, 0)},
        {LotteryKind::Chongqing, at(10, 27, 41), at(10, 30, 0)},
        {LotteryKind::Chongqing, at(21, 55, 0), at(22, 0, 0)},
        {LotteryKind::Chongqing, at(21, 59, 59), at(22, 0, 0)},
        {LotteryKind::Chongqing, at(22, 0, 0), at(22, 5, 0)},
        {LotteryKind::Chongqing, at(22, 3, 0), at(22, 5, 0)},
        {LotteryKind::Chongqing, at(22, 5, 0), at(22, 5, 0)},
        {LotteryKind::Chongqing, at(22, 5, 1), at(22, 10, 0)},
        {LotteryKind::Chongqing, at(23, 56, 0), at(0, 0, 0, 11)},
        {LotteryKind::Chongqing, at(1, 57, 0), at(2, 0, 0)},
        {LotteryKind::Chongqing, at(2, 58, 0), at(3, 0, 0)},
        {LotteryKind::Chongqing, at(3, 0, 0), at(10, 0, 0)},
        {LotteryKind::Jiangxi, at(8, 59, 59), at(9, 0, 0)},
        {LotteryKind::Jiangxi, at(9, 0, 0), at(9, 10, 0)},
        {LotteryKind::Jiangxi, at(22, 59, 59), at(23, 0, 0)},
        {LotteryKind::Jiangxi, at(23, 0, 0), at(9, 0, 0)}, // today's 09:00, already past
        {LotteryKind::Jiangxi, at(0, 30, 0), at(9, 0, 0)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(nextDrawTime(c.kind, c.now), c.next)
            << (c.kind == LotteryKind::Chongqing ? "cq " : "jx ") << text::gbkToUtf8(text::formatDateTimeText(c.now));
    // Carries across a month end and a year end.
    EXPECT_EQ(nextDrawTime(LotteryKind::Chongqing, {2015, 12, 31, 23, 58, 0}), (DateTime {2016, 1, 1, 0, 0, 0}));
    EXPECT_EQ(nextDrawTime(LotteryKind::Jiangxi, {2016, 2, 29, 22, 55, 0}), (DateTime {2016, 2, 29, 23, 0, 0}));
}

TEST(ClockAdjustment, WholeSecondsTruncatedTowardZero)
{
    struct Case {
        const char *text;
        long long seconds;
    } cases[] = {{"0", 0}, {"-30", -30}, {"abc", 0}, {"", 0}, {"-1.9", -1}, {"1.9", 1}, {"12abc", 12}, {"１５", 15},
        {"1e3", 1000}, {"1e99", kMaxAdjustment}, {"-1e99", -kMaxAdjustment}};
    for (const auto &c : cases)
        EXPECT_EQ(adjustmentSeconds(text::gbk(c.text)), c.seconds) << c.text;
    EXPECT_EQ(applyAdjustment(at(10, 20, 0), std::string_view("-30")), at(10, 19, 30));
    // Even the largest adjustment gives a real date.
    EXPECT_TRUE(text::isValidDateTime(applyAdjustment(at(10, 20, 0), std::string_view("-1e99"))));
}

TEST(ClockAdjustment, NewDrawAndAdjustButton)
{
    // A new draw found at 10:11:30 for Chongqing with adjustment -30 sets 10:19:30.
    EXPECT_EQ(nextCheckAfterNewDraw(LotteryKind::Chongqing, at(10, 11, 30), "-30"), at(10, 19, 30));
    EXPECT_EQ(nextCheckAfterNewDraw(LotteryKind::Jiangxi, at(8, 0, 0), "abc"), at(9, 0, 0));

    // 执行调整: the typed text read back, the adjustment added each time it is pressed.
    const std::string typed = text::gbk("2015年10月10日10时20分");
    auto once = adjustCheckTimeText(typed, "0");
    ASSERT_TRUE(once);
    EXPECT_EQ(text::formatDateTimeText(*once), typed);
    auto twice = adjustCheckTimeText(text::formatDateTimeText(*adjustCheckTimeText(typed, "-30")), "-30");
    EXPECT_EQ(*twice, at(10, 19, 0));
    EXPECT_EQ(adjustCheckTimeText("20151010102000", "5"), at(10, 20, 5));
    EXPECT_FALSE(adjustCheckTimeText(text::gbk("明天"), "0"));
    EXPECT_FALSE(adjustCheckTimeText("", "0"));
}

TEST(Countdown, LabelTexts)
{
    struct Case {
        long long d;
        const char *text;
    } cases[] = {{125, "2：5"}, {0, "0：0"}, {3600, "60：0"}, {59, "0：59"}, {600, "10：0"}};
    for (const auto &c : cases)
        EXPECT_EQ(text::gbkToUtf8(countdownText(c.d)), c.text) << c.d;
    EXPECT_EQ(text::gbkToUtf8(refreshingText()), "刷新记录中");
    EXPECT_EQ(secondsUntil(at(10, 10, 0), at(10, 7, 55)), 125);
    EXPECT_EQ(secondsUntil(at(10, 10, 0), at(10, 10, 1)), -1);
}

TEST(DrawSchedule, InjectedClock)
{
    DateTime now = at(21, 59, 59);
    DrawSchedule schedule([&] { return now; });
    EXPECT_EQ(schedule.nextDrawTime(LotteryKind::Chongqing), at(22, 0, 0));
    EXPECT_EQ(schedule.secondsUntil(at(22, 0, 0)), 1);
    now = at(23, 30, 0);
    EXPECT_EQ(schedule.nextDrawTime(LotteryKind::Jiangxi), at(9, 0, 0));
    EXPECT_EQ(schedule.nextCheckAfterNewDraw(LotteryKind::Chongqing, "-30"), at(23, 34, 30));
}
