#include "searchfixture.h"

#include "formula/plancoder.h"
#include "plans/planstats.h"
#include "search/backtest.h"
#include "search/honest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <tuple>

using namespace ql::engine::search;
using ql::engine::formula::EvaluatorKind;
using ql::engine::formula::PlanCoder;
using searchtest::g;

namespace {

ql::engine::draws::DrawTable days(int count)
{
    static const char *results[]
        = {"12345", "48806", "70318", "21569", "35142", "90817", "66021", "13579", "80264", "57313", "29950", "04478"};
    std::vector<std::pair<std::string, std::string>> draws;
    for (int i = 0; i < count; ++i)
        draws.emplace_back("20150101" + std::to_string(41 + i).insert(0, "0"), results[i % 12]);
    return plantest::makeTable(draws);
}

TEST(HonestChance, OfAPlanByVariant)
{
    const auto table = days(6);
    struct Case {
        const char *kind;
        const char *mask;
        int digits;
        double perDraw;
    } cases[] = {
        {"定位计划", "00001", 5, 0.5},
        {"三星计划", "00111", 5, 0.125},
        {"任选计划", "00000", 5, 1.0}, // nothing tested: every draw hits
        {"任选计划", "00000", 0, 1.0},
        {"定位计划", "00001", 0, 0.0}, // an empty plan never hits
        {"单双计划", "00011", 5, 0.5}, // only the highest-order ticked digit is tested
        {"大小计划", "10000", 3, 0.5},
        {"后三和尾", "00111", 3, 0.3}, // the sum's last digit is uniform
        {"后三和尾", "00000", 3, 0.3}, // positions ignored
        {"五星毒胆", "00001", 1, 1 - std::pow(0.9, 5)}, // any of the five digits
        {"五星毒胆", "00000", 0, 0.0},
        {"二星杀胆", "00011", 2, 0.64},
        {"二星杀胆", "00011", 0, 1.0}, // an empty kill plan always hits
        {"定位杀胆", "00000", 4, 1.0},
    };
    for (const auto &c : cases) {
        const auto snapshot
            = SearchSnapshot::take(table, searchtest::settings(c.kind, "20150101044", "3", "5", c.mask));
        EXPECT_NEAR(snapshot.drawChance(c.digits), c.perDraw, 1e-15) << c.kind << ' ' << c.mask << ' ' << c.digits;
        EXPECT_NEAR(snapshot.planChance(c.digits), 1 - std::pow(1 - c.perDraw, 3), 1e-15) << c.kind;
    }
}

TEST(HonestChance, TailMatchesEveryOutcomeCounted)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int n : {0, 1, 2, 5, 9}) {
        std::vector<double> chances;
        for (int i = 0; i < n; ++i)
            chances.push_back(i == 2 ? 1.0 : i == 3 ? 0.0 : unit(rng));
        std::vector<double> exactly(static_cast<std::size_t>(n) + 1, 0.0);
        for (unsigned outcome = 0; outcome < (1u << n); ++outcome) {
            double p = 1;
            for (int i = 0; i < n; ++i)
                p *= (outcome >> i & 1u) ? chances[static_cast<std::size_t>(i)]
                                         : 1 - chances[static_cast<std::size_t>(i)];
            exactly[static_cast<std::size_t>(std::popcount(outcome))] += p;
        }
        for (int hits = 0; hits <= n + 1; ++hits) {
            double atLeast = 0;
            for (int k = hits; k <= n; ++k)
                atLeast += exactly[static_cast<std::size_t>(k)];
            EXPECT_NEAR(tailProbability(chances, hits), atLeast, 1e-12) << n << ' ' << hits;
        }
    }
}

// The same chance by the plainest recursion: from each window's start, over draws left, hits
// and misses.
double plainListing(double q, int n, int periods, double limit)
{
    std::map<std::tuple<int, int, int>, double> memo;
    auto listed = [&](int h, int m) { return h + m > 0 && reachesLimit(searchRate(h, m), limit) ? 1.0 : 0.0; };
    std::function<double(int, int, int)> from = [&](int d, int h, int m) -> double {
        if (d == 0)
            return listed(h, m);
        if (auto it = memo.find({d, h, m}); it != memo.end())
            return it->second;
        double total = 0, allMissed = 1;
        for (int j = 1; j <= std::min(periods, d); ++j) {
            total += allMissed * q * from(d - j, h + 1, m);
            allMissed *= 1 - q;
        }
        total += allMissed * (d >= periods ? from(d - periods, h, m + 1) : listed(h, m));
        return memo[{d, h, m}] = total;
    };
    return from(n, 0, 0);
}

TEST(HonestChance, ListingProbabilityIsExact)
{
    struct Case {
        double q;
        int draws, periods;
        double limit;
    } cases[] = {
        {0.4, 20, 4, 90}, {0.5, 15, 1, 60}, {0.1, 30, 3, 66.67}, // 66.67 itself is not listed: single precision
        {0.9, 25, 2, 95}, {1.0, 10, 3, 100}, {0.0, 10, 3, 0},
        {0.3, 7, 10, 50}, // periods beyond the draws: no window can miss
        {0.7, 0, 4, 0}, // nothing tested
    };
    for (const auto &c : cases) {
        const double exact = listingProbability(c.q, c.draws, c.periods,
            [&](int h, int m) { return h + m > 0 && reachesLimit(searchRate(h, m), c.limit); });
        EXPECT_NEAR(exact, plainListing(c.q, c.draws, c.periods, c.limit), 1e-12)
            << c.q << ' ' << c.draws << ' ' << c.periods << ' ' << c.limit;
    }
}

TEST(HonestChance, ListingProbabilityAgreesWithChanceRuns)
{
    // The bench's search: 定位计划 个位, four codes over four periods, the newest 100 draws, 90%.
    const auto table = searchtest::chongqing(361);
    ASSERT_GE(table.drawCount(), 361u);
    const auto snapshot = SearchSnapshot::take(
        table, searchtest::settings("定位计划", table.resolveStartIssue(g("最近100期")), "4", "4", "00001", "90"));
    ASSERT_EQ(snapshot.testedDraws(), 100);
    const double pi = chanceListing(snapshot);
    const double q = snapshot.drawChance(4);

    // One number per window says at which of its draws it is first hit, if at all:
    // below[j] bounds the numbers that hit within j draws, 1 − (1 − q)^j.
    const long long periods = snapshot.periods();
    std::vector<std::uint64_t> below;
    for (long long j = 1; j <= periods; ++j)
        below.push_back(static_cast<std::uint64_t>((1 - std::pow(1 - q, static_cast<double>(j))) * 0x1p64));
    std::mt19937_64 rng(2026);
    constexpr int kRuns = 200000;
    int listed = 0;
    for (int run = 0; run < kRuns; ++run) {
        int hits = 0, misses = 0;
        for (long long left = snapshot.testedDraws(); left > 0;) {
            const std::uint64_t u = rng();
            long long firstHit = 1;
            while (firstHit <= periods && u >= below[static_cast<std::size_t>(firstHit - 1)])
                ++firstHit;
            if (firstHit <= std::min(periods, left))
                ++hits;
            else if (periods <= left)
                ++misses;
            left -= std::min(firstHit, periods); // an open window ends the history
        }
        listed += snapshot.listable(hits, misses) ? 1 : 0;
    }
    EXPECT_GT(pi, 0.1); // a case where luck lists many
    EXPECT_NEAR(listed / static_cast<double>(kRuns), pi, 0.01 * pi);
}

TEST(HonestWindow, EarlierIsTheSameBackTestOnTheDrawsBefore)
{
    // Seven draws 041 … 047, searched from 045 (the third newest): the earlier window is the
    // history 041 … 044 searched from 042, its third newest.
    const auto table = days(7);
    const auto settings = searchtest::settings("定位计划", "20150101045", "2", "5", "00001", "0");
    const auto earlier = SearchSnapshot::takeEarlier(table, settings);
    ASSERT_TRUE(earlier);
    const auto before
        = SearchSnapshot::take(days(4), searchtest::settings("定位计划", "20150101042", "2", "5", "00001", "0"));
    EXPECT_EQ(earlier->testedDraws(), 3);
    EXPECT_EQ(earlier->newestIssue(), "20150101044");
    for (const char *formula : {"BC-26EE", "A*B+7", "E-D"}) {
        const BackTestResult a = backTest(*earlier, formula, EvaluatorKind::Literal);
        const BackTestResult b = backTest(before, formula, EvaluatorKind::Literal);
        EXPECT_EQ(a.hits, b.hits) << formula;
        EXPECT_EQ(a.misses, b.misses) << formula;
        EXPECT_EQ(a.planText, b.planText) << formula;
    }
    // One draw fewer and the earlier start has no draw before it; an issue not held has none.
    EXPECT_FALSE(
        SearchSnapshot::takeEarlier(days(6), searchtest::settings("定位计划", "20150101044", "2", "5", "00001", "0")));
    EXPECT_FALSE(
        SearchSnapshot::takeEarlier(table, searchtest::settings("定位计划", "20150101099", "2", "5", "00001")));
}

TEST(HonestFigures, OfTheWorkedFormula)
{
    // The worked back-test: BC-26EE on 个 over 042 … 046 hits, misses, hits with plans of five
    // digits, each verified within three periods by luck with 7/8.
    const auto table = plantest::makeTable({{"20150101041", "12345"}, {"20150101042", "48806"},
        {"20150101043", "70318"}, {"20150101044", "21569"}, {"20150101045", "35142"}, {"20150101046", "90817"}});
    const auto snapshot
        = SearchSnapshot::take(table, searchtest::settings("定位计划", "20150101042", "3", "5", "00001", "60"));
    const auto coder = PlanCoder::make("BC-26EE", EvaluatorKind::Fast);
    const BackTestResult r = BackTester(snapshot).run(coder);
    const HonestFigures f = honestFigures(snapshot, r, nullptr, coder);
    EXPECT_EQ(f.decided, 3);
    EXPECT_NEAR(f.chance, 0.875, 1e-15);
    EXPECT_NEAR(f.tail, 3 * 0.875 * 0.875 * 0.125 + 0.875 * 0.875 * 0.875, 1e-15); // two or three of three
    EXPECT_FALSE(f.earlier);

    SearchRow row;
    setHonestFigures(row, f);
    EXPECT_EQ(row.earlierRateText, "");
    EXPECT_EQ(row.tailText, "96%");
    const auto finding = findingOf(f);
    EXPECT_FALSE(finding.earlierPercent);
    EXPECT_EQ(finding.earlierDraws, 5);
}

} // namespace
