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
        {LotteryKind::Chongqing, at(1, 52, 0), at(1, 55, 0)},
        // No draw between 01:55 and 10:00: the block rule's 02:00 and 03:00 name none.
        {LotteryKind::Chongqing, at(1, 57, 0), at(10, 0, 0)},
        {LotteryKind::Chongqing, at(2, 58, 0), at(10, 0, 0)},
        {LotteryKind::Chongqing, at(3, 0, 0), at(10, 0, 0)},
        // Jiangxi's first draw is at 09:10, its last at 23:00: after it, tomorrow's first.
        {LotteryKind::Jiangxi, at(8, 59, 59), at(9, 10, 0)},
        {LotteryKind::Jiangxi, at(9, 0, 0), at(9, 10, 0)},
        {LotteryKind::Jiangxi, at(22, 59, 59), at(23, 0, 0)},
        {LotteryKind::Jiangxi, at(23, 0, 0), at(9, 10, 0, 11)},
        {LotteryKind::Jiangxi, at(23, 40, 0), at(9, 10, 0, 11)},
        {LotteryKind::Jiangxi, at(0, 30, 0), at(9, 10, 0)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(nextDrawTime(c.kind, c.now), c.next)
            << (c.kind == LotteryKind::Chongqing ? "cq " : "jx ") << text::gbkToUtf8(text::formatDateTimeText(c.now));
    // Carries across a month end and a year end.
    EXPECT_EQ(nextDrawTime(LotteryKind::Chongqing, {2015, 12, 31, 23, 58, 0}), (DateTime {2016, 1, 1, 0, 0, 0}));
    EXPECT_EQ(nextDrawTime(LotteryKind::Jiangxi, {2016, 2, 29, 22, 55, 0}), (DateTime {2016, 2, 29, 23, 0, 0}));
}

// The watcher's next check from the newest issue held: the next draw after it, also when it
// lies past the night; the due draw itself while it is late; the clock's next draw when the
// table is behind by more than that.
TEST(DrawSchedule, NextCheckFollowsTheNewestDrawHeld)
{
    struct Case {
        LotteryKind kind;
        DateTime now;
        const char *newest;
        DateTime next;
    } cases[] = {
        // Chongqing's day's last night draw (023, 01:55), found on time and late.
        {LotteryKind::Chongqing, at(1, 55, 20), "20151010023", at(10, 0, 0)},
        {LotteryKind::Chongqing, at(2, 40, 0), "20151010023", at(10, 0, 0)},
        // 022 (01:50) found at 01:55:30: 023 is due and still looked for.
        {LotteryKind::Chongqing, at(1, 55, 30), "20151010022", at(1, 55, 0)},
        // Midnight: 120 falls on the next day's 00:00; then 001 at 00:05.
        {LotteryKind::Chongqing, at(23, 56, 0), "20151010119", at(0, 0, 0, 11)},
        {LotteryKind::Chongqing, at(0, 0, 40, 11), "20151010120", at(0, 5, 0, 11)},
        // The first draw of the day, and a daytime draw on time.
        {LotteryKind::Chongqing, at(10, 0, 30), "20151010024", at(10, 10, 0)},
        {LotteryKind::Chongqing, at(9, 0, 0), "20151010023", at(10, 0, 0)},
        // Jiangxi's last draw (084, 23:00): tomorrow's first, 09:10, across the date change.
        {LotteryKind::Jiangxi, at(23, 0, 40), "20151010084", at(9, 10, 0, 11)},
        {LotteryKind::Jiangxi, at(3, 0, 0, 11), "20151010084", at(9, 10, 0, 11)},
        // 083 found at 23:00:30: 084 is due and late.
        {LotteryKind::Jiangxi, at(23, 0, 30), "20151010083", at(23, 0, 0)},
        {LotteryKind::Jiangxi, at(9, 11, 0, 11), "20151011001", at(9, 20, 0, 11)},
        // A table far behind (a stale source): the clock's next draw, not every few seconds.
        {LotteryKind::Chongqing, at(15, 3, 0), "20151010030", at(15, 10, 0)},
        // No issue, or none the timetable knows: the clock's next draw.
        {LotteryKind::Chongqing, at(15, 3, 0), "", at(15, 10, 0)},
        {LotteryKind::Jiangxi, at(15, 3, 0), "20151010085", at(15, 10, 0)},
        {LotteryKind::Jiangxi, at(15, 3, 0), "2015101008x", at(15, 10, 0)},
        // A newest draw days ahead of the clock: the clock is wrong, its next draw it is.
        {LotteryKind::Chongqing, at(15, 3, 0), "20151020030", at(15, 10, 0)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(nextCheckTime(c.kind, c.now, c.newest), c.next)
            << (c.kind == LotteryKind::Chongqing ? "cq " : "jx ") << c.newest << " at "
            << text::gbkToUtf8(text::formatDateTimeText(c.now));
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
    EXPECT_EQ(nextCheckAfterNewDraw(LotteryKind::Chongqing, at(10, 11, 30), "20151010025", "-30"), at(10, 19, 30));
    EXPECT_EQ(nextCheckAfterNewDraw(LotteryKind::Jiangxi, at(8, 0, 0), "20151009084", "abc"), at(9, 10, 0));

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
    EXPECT_EQ(schedule.nextDrawTime(LotteryKind::Jiangxi), at(9, 10, 0, 11));
    EXPECT_EQ(schedule.nextCheckAfterNewDraw(LotteryKind::Chongqing, "20151010114", "-30"), at(23, 34, 30));
}
