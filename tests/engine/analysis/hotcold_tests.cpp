#include "analysis/hotcold.h"
#include "analysis/shrink.h"

#include "text/gbk.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ql::engine::analysis;
using ql::engine::draws::DrawTable;
using ql::engine::text::gbk;

namespace {

// Results newest first.
DrawTable tableOf(const std::vector<std::string> &newestFirst)
{
    DrawTable t;
    long long issue = 20150101001LL;
    for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it)
        t.addNewest(std::to_string(issue++), *it);
    return t;
}

std::string summary(long long n, std::size_t m)
{
    return "\r\n\r\n" + gbk("总过滤期数：") + std::to_string(n) + gbk("，当前过滤后号码数：") + std::to_string(m);
}

} // namespace

TEST(RecentDrawCount, ThreeStepRule)
{
    struct Case {
        const char *text;
        std::size_t available;
        long long n;
    };
    const Case cases[] = {
        {"50", 126, 50}, {"20期", 126, 20}, {"100期", 60, 60}, // fewer draws than asked
        {"不过滤", 126, 0}, {"所有记录", 126, 126}, {"所有记录", 0, 0}, {"500", 126, 126}, // typed above the draws held
        {"近30期", 126, 0}, // no number at the start
        {"", 126, 0}, {"-5", 126, 0}, // a negative count counts no draws
        {"１５", 126, 15}, // full-width digits read as the controls read numbers
    };
    for (const Case &c : cases)
        EXPECT_EQ(recentDrawCount(gbk(c.text), c.available), c.n) << c.text;
}

TEST(HotColdCounts, CountsEachDigitPerPositionOverTheNewestDraws)
{
    const DrawTable table = tableOf({"12345", "11111", "9a9", "00000"});
    const DigitCounts three = hotColdCounts(table, 3);
    EXPECT_EQ(three[1][0], 2); // 万: "1" twice; the oldest "00000" is not counted
    EXPECT_EQ(three[2][1], 1);
    EXPECT_EQ(three[9][0], 1);
    EXPECT_EQ(three[9][2], 1);
    EXPECT_EQ(three[0][0], 0);
    // Every position's counts add up to the draws with a digit there.
    const int expectedPerPosition[kPositions] = {3, 2, 3, 2, 2};
    for (int p = 0; p < kPositions; ++p) {
        int sum = 0;
        for (const auto &row : three)
            sum += row[static_cast<std::size_t>(p)];
        EXPECT_EQ(sum, expectedPerPosition[p]) << p;
    }
    for (const auto &row : hotColdCounts(table, 0))
        for (int c : row)
            EXPECT_EQ(c, 0);
    EXPECT_EQ(hotColdCounts(table, 100)[0][4], 1); // beyond the table: all draws
}

TEST(HotColdCounts, HeatAgainstTheExpectedCount)
{
    EXPECT_DOUBLE_EQ(heat(5, 50), 0.0);
    EXPECT_DOUBLE_EQ(heat(0, 50), -1.0);
    EXPECT_DOUBLE_EQ(heat(30, 50), 1.0);
    EXPECT_DOUBLE_EQ(heat(0, 0), 0.0);
}

TEST(Shrink, TickingStrikesOutAndUntickingAppends)
{
    std::string allowed(kAllDigits);
    toggleDigit(allowed, '1', true);
    EXPECT_EQ(allowed, "234567890");
    toggleDigit(allowed, '1', false);
    EXPECT_EQ(allowed, "2345678901");
    std::string twice = "1213";
    toggleDigit(twice, '1', true);
    EXPECT_EQ(twice, "23");
}

TEST(Shrink, CandidatesLessTheRecentDraws)
{
    // The newest draws, with a repeated last three (123) and a 后二 tail of 23 in two of them.
    const DrawTable table = tableOf({"00123", "55123", "99456", "77023"});
    struct Case {
        const char *name;
        ShrinkMode mode;
        AllowedDigits allowed;
        long long n;
        std::string text;
    };
    const AllowedDigits all;
    const Case cases[] = {
        {"ascending whatever the text order", ShrinkMode::LastThree, {"1", "20", "93"}, 0,
            "103 109 123 129 " + summary(0, 4)},
        {"a drawn number goes once", ShrinkMode::LastThree, {"1", "20", "93"}, 3, "103 109 129 " + summary(3, 3)},
        {"后二 ignores 百位 and filters on two digits", ShrinkMode::LastTwo, {"", "25", "36"}, 4,
            "26 53 " + summary(4, 2)},
        {"an emptied row leaves nothing", ShrinkMode::LastThree, {"123", "", "456"}, 2, summary(2, 0)},
        {"the summary names the draws used", ShrinkMode::LastTwo, {"", "0", "0"}, 100, "00 " + summary(4, 1)},
    };
    for (const Case &c : cases) {
        const ShrinkResult r = shrinkNumbers(table, c.mode, c.allowed, c.n);
        EXPECT_EQ(r.text, c.text) << c.name;
    }

    const ShrinkResult unfiltered = shrinkNumbers(table, ShrinkMode::LastThree, all, 0);
    EXPECT_EQ(unfiltered.numbers, 1000u);
    EXPECT_EQ(unfiltered.text.substr(0, 8), "000 001 ");
    EXPECT_EQ(unfiltered.text.size(), 4000 + summary(0, 1000).size());

    const ShrinkResult filtered = shrinkNumbers(table, ShrinkMode::LastThree, all, 4);
    EXPECT_EQ(filtered.numbers, 997u); // 123, 456 and 023
    EXPECT_EQ(filtered.text.find("123 "), std::string::npos);
    EXPECT_NE(filtered.text.find("022 024 "), std::string::npos);
}
