#include "searchfixture.h"

#include "formula/evaluatorkind.h"
#include "formula/plancoder.h"
#include "search/formulagenerator.h"
#include "search/honest.h"
#include "search/searchloop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <stdexcept>
#include <thread>

using namespace ql::engine::search;
using ql::engine::formula::EvaluatorKind;
using searchtest::g;

namespace {

using namespace std::chrono_literals;

// The bundled history's last 361 draws, searched from the 100th newest draw: 定位计划 个位,
// periods 4, code count 4, as the search panel starts by default.
struct Fixture : ::testing::Test {
    ql::engine::draws::DrawTable table = searchtest::chongqing(361);
    SearchSettings settings(const std::string &limit, const std::string &wanted, const char *kind = "定位计划",
        const char *mask = "00001") const
    {
        auto s = searchtest::settings(kind, table.resolveStartIssue(g("最近100期")), "4", "4", mask, limit);
        s.wanted = wanted;
        return s;
    }
};

// Waits (bounded) until `done` holds.
template <typename F> bool eventually(F done)
{
    for (int i = 0; i < 2000 && !done(); ++i)
        std::this_thread::sleep_for(5ms);
    return done();
}

std::vector<SearchRow> runToEnd(
    SearchLoop &loop, const ql::engine::draws::DrawTable &table, const SearchSettings &s, SearchOptions options)
{
    EXPECT_TRUE(loop.start(table, s, std::move(options)));
    EXPECT_TRUE(loop.waitFor(60s));
    loop.wait();
    SearchEvents events = loop.takeEvents();
    EXPECT_TRUE(events.end.has_value());
    return std::move(events.rows);
}

TEST_F(Fixture, WantedCountStopsEveryWorkerExactly)
{
    for (unsigned threads : {1u, 2u, 4u}) {
        SearchLoop loop;
        std::vector<std::uint64_t> counts;
        SearchOptions options;
        options.threads = threads;
        options.onRow = [&](const SearchRow &, std::uint64_t count) { counts.push_back(count); };
        ASSERT_TRUE(loop.start(table, settings("0", "40"), std::move(options)));
        ASSERT_TRUE(loop.waitFor(60s));
        loop.wait();
        EXPECT_FALSE(loop.isRunning());
        EXPECT_EQ(loop.endReason(), SearchEnd::WantedReached);
        EXPECT_EQ(loop.rowCount(), 40u);
        ASSERT_EQ(counts.size(), 40u) << threads << " threads";
        for (std::size_t i = 0; i < counts.size(); ++i)
            EXPECT_EQ(counts[i], i + 1);
        EXPECT_GE(loop.candidatesTested(), 40u);
        EXPECT_TRUE(loop.takeEvents().rows.empty()); // delivered through the callback only
    }
}

TEST_F(Fixture, KillWithNoPositionListsEveryCandidateAtHundred)
{
    SearchLoop loop;
    SearchOptions options;
    options.threads = 2;
    const auto rows = runToEnd(loop, table, settings("100", "30", "五星杀胆", "00000"), std::move(options));
    ASSERT_EQ(rows.size(), 30u);
    for (const SearchRow &row : rows)
        EXPECT_EQ(row.rateText, "100") << row.formula;
    // Every window closes at its first draw, so the next plan starts after the newest draw.
    EXPECT_EQ(rows.front().openedText, "1");
    // Every candidate is listed, and workers test candidates two at a time: the worker that lists
    // the last row may finish one more, and the other at most the two it was on.
    EXPECT_GE(loop.candidatesTested(), 30u);
    EXPECT_LE(loop.candidatesTested(), 33u);
}

TEST_F(Fixture, StopRequestEndsTheSearchAndNoSecondStartMeanwhile)
{
    SearchLoop loop;
    SearchOptions options;
    options.threads = 2;
    SearchEnd finished = SearchEnd::None;
    options.onFinished = [&](SearchEnd end) { finished = end; };
    // A limit above 100 lists nothing: only a stop ends it.
    ASSERT_TRUE(loop.start(table, settings("101", "10"), std::move(options)));
    EXPECT_FALSE(loop.start(table, settings("0", "10")));
    ASSERT_TRUE(eventually([&] { return loop.candidatesTested() >= 50 && !loop.currentFormula().empty(); }));
    EXPECT_TRUE(loop.isRunning());
    loop.requestStop();
    ASSERT_TRUE(loop.waitFor(30s));
    loop.wait();
    EXPECT_EQ(loop.endReason(), SearchEnd::Stopped);
    EXPECT_EQ(finished, SearchEnd::Stopped);
    EXPECT_EQ(loop.rowCount(), 0u);
    const auto tested = loop.candidatesTested();
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(loop.candidatesTested(), tested);

    // The ended search makes room for the next one.
    const auto rows = runToEnd(loop, table, settings("0", "3"), {});
    EXPECT_EQ(rows.size(), 3u);
}

TEST_F(Fixture, UnconvertedStartListsNothingUntilStopped)
{
    for (const std::string &start : {std::string(), g("最近40期")}) {
        SearchLoop loop;
        auto s = settings("0", "1");
        s.startIssue = start;
        SearchOptions options;
        options.threads = 2;
        ASSERT_TRUE(loop.start(table, s, std::move(options)));
        ASSERT_TRUE(eventually([&] { return loop.candidatesTested() >= 200; }));
        EXPECT_TRUE(loop.isRunning());
        EXPECT_EQ(loop.rowCount(), 0u);
        loop.requestStop();
        loop.wait();
        EXPECT_FALSE(loop.isRunning());
        const SearchEvents events = loop.takeEvents();
        EXPECT_TRUE(events.rows.empty());
        EXPECT_EQ(events.end, SearchEnd::Stopped);
    }
}

// The queue wakes its owner once per drain, however many rows wait, and ends with the end.
TEST_F(Fixture, QueueWakesOncePerDrainAndEndsWithTheEnd)
{
    SearchLoop loop;
    std::atomic<int> wakes {0};
    SearchOptions options;
    options.threads = 2;
    options.wake = [&] { ++wakes; };
    ASSERT_TRUE(loop.start(table, settings("0", "50"), std::move(options)));
    ASSERT_TRUE(loop.waitFor(60s));
    loop.wait();
    EXPECT_EQ(wakes.load(), 1); // nobody drained, so the rows and the end share one wake-up
    SearchEvents events = loop.takeEvents();
    EXPECT_EQ(events.rows.size(), 50u);
    EXPECT_EQ(events.end, SearchEnd::WantedReached);
    EXPECT_TRUE(events.failure.empty());
    EXPECT_FALSE(loop.takeEvents().end.has_value()); // delivered once
}

// A failing worker is reported, not dropped: the search ends as failed, with the reason.
TEST_F(Fixture, AWorkerFailureEndsTheSearchAndSaysWhy)
{
    SearchLoop loop;
    SearchOptions options;
    options.threads = 1;
    options.onRow = [](const SearchRow &, std::uint64_t count) {
        if (count == 3)
            throw std::runtime_error("disk full");
    };
    ASSERT_TRUE(loop.start(table, settings("0", "100"), std::move(options)));
    ASSERT_TRUE(loop.waitFor(60s));
    loop.wait();
    EXPECT_EQ(loop.endReason(), SearchEnd::Failed);
    EXPECT_NE(loop.failure().find("disk full"), std::string::npos);
    EXPECT_EQ(loop.rowCount(), 3u);
}

TEST_F(Fixture, SeededSingleThreadRunsRepeatAndBothEvaluatorsAgree)
{
    auto run = [&](EvaluatorKind evaluator, std::uint64_t seed) {
        SearchLoop loop;
        SearchOptions options;
        options.threads = 1;
        options.seed = seed;
        options.evaluator = evaluator;
        return runToEnd(loop, table, settings("93", "12"), std::move(options));
    };
    const auto fast = run(EvaluatorKind::Fast, 2024);
    ASSERT_EQ(fast.size(), 12u);
    const auto again = run(EvaluatorKind::Fast, 2024);
    const auto literal = run(EvaluatorKind::Literal, 2024);
    ASSERT_EQ(again.size(), fast.size());
    ASSERT_EQ(literal.size(), fast.size());
    for (std::size_t i = 0; i < fast.size(); ++i) {
        for (const auto &other : {again[i], literal[i]}) {
            EXPECT_EQ(other.formula, fast[i].formula) << i;
            EXPECT_EQ(other.rateText, fast[i].rateText) << i;
            EXPECT_EQ(other.planText, fast[i].planText) << i;
            EXPECT_EQ(other.openedText, fast[i].openedText) << i;
        }
    }
    EXPECT_NE(run(EvaluatorKind::Fast, 2025)[0].formula, fast[0].formula);
}

TEST_F(Fixture, RowsMatchTheirBackTest)
{
    SearchLoop loop;
    SearchOptions options;
    options.threads = 2;
    const auto s = settings("80", "10", "三星杀胆", "01110");
    const auto rows = runToEnd(loop, table, s, std::move(options));
    ASSERT_EQ(rows.size(), 10u);
    const auto snapshot = SearchSnapshot::take(table, s);
    for (const SearchRow &row : rows) {
        const auto again = snapshot.listedRow(row.formula, backTest(snapshot, row.formula, EvaluatorKind::Literal));
        ASSERT_TRUE(again) << row.formula;
        EXPECT_EQ(again->rateText, row.rateText);
        EXPECT_EQ(again->planText, row.planText);
        EXPECT_EQ(again->openedText, row.openedText);
    }
}

TEST_F(Fixture, HonestRowsCarryTheirFiguresAndTheSearchItsExpectation)
{
    SearchLoop loop;
    SearchOptions options;
    options.threads = 2;
    options.honest = true;
    const auto s = settings("90", "20");
    const auto rows = runToEnd(loop, table, s, std::move(options));
    ASSERT_EQ(rows.size(), 20u);
    const auto snapshot = SearchSnapshot::take(table, s);
    const auto earlier = SearchSnapshot::takeEarlier(table, s);
    ASSERT_TRUE(earlier); // 361 draws hold the 100 before the newest 100
    for (const SearchRow &row : rows) {
        ASSERT_TRUE(row.honest) << row.formula;
        const auto coder = ql::engine::formula::PlanCoder::make(row.formula, EvaluatorKind::Literal);
        const auto expected = honestFigures(snapshot, BackTester(snapshot).run(coder), &*earlier, coder);
        ASSERT_TRUE(row.honest->earlier);
        EXPECT_EQ(row.honest->earlier->hits, expected.earlier->hits) << row.formula;
        EXPECT_EQ(row.honest->earlier->misses, expected.earlier->misses) << row.formula;
        EXPECT_EQ(row.honest->decided, expected.decided) << row.formula;
        EXPECT_DOUBLE_EQ(row.honest->tail, expected.tail) << row.formula;
        EXPECT_EQ(row.honest->earlierDraws, 100);
    }
    ASSERT_TRUE(loop.expectedByChance());
    EXPECT_DOUBLE_EQ(*loop.expectedByChance(), static_cast<double>(loop.candidatesTested()) * chanceListing(snapshot));

    // Without the option the search does none of it.
    SearchLoop plain;
    SearchOptions quiet;
    quiet.threads = 1;
    const auto plainRows = runToEnd(plain, table, settings("90", "3"), std::move(quiet));
    ASSERT_FALSE(plainRows.empty());
    EXPECT_FALSE(plainRows[0].honest);
    EXPECT_FALSE(plain.expectedByChance());
}

// With the limit 0 every candidate is listed, so the candidates counted are the rows: the
// workers that finish candidates after the list is full must not count them (the chance
// figure, candidates × π, would outgrow the list).
TEST_F(Fixture, CandidatesCountOnlyWhileTheListCanTakeThem)
{
    for (unsigned threads : {1u, 2u, 4u}) {
        SearchLoop loop;
        SearchOptions options;
        options.threads = threads;
        options.honest = true;
        const auto rows = runToEnd(loop, table, settings("0", "30"), std::move(options));
        ASSERT_EQ(rows.size(), 30u) << threads;
        EXPECT_EQ(loop.candidatesTested(), 30u) << threads;
        ASSERT_TRUE(loop.expectedByChance());
        EXPECT_LE(*loop.expectedByChance(), 30.0 + 1e-9) << threads;
    }
}

TEST_F(Fixture, DestructorStopsARunningSearch)
{
    auto loop = std::make_unique<SearchLoop>();
    SearchOptions options;
    options.threads = 2;
    ASSERT_TRUE(loop->start(table, settings("101", "1"), std::move(options)));
    ASSERT_TRUE(eventually([&] { return loop->candidatesTested() > 0; }));
    loop.reset(); // joins; a hang here fails by the test timeout
}

} // namespace

// The search gives up on a candidate once its rate can no longer reach the limit; that must
// never drop a candidate the full back-test would list, whatever the limit and the rule.
TEST_F(Fixture, GivingUpBelowTheLimitNeverDropsAListedCandidate)
{
    std::mt19937_64 rng(7);
    int listed = 0, givenUp = 0;
    for (const char *limit : {"50", "66.67", "87.5", "90", "95", "100"}) {
        for (const auto &[kind, mask] :
            {std::pair {"定位计划", "00001"}, {"三星杀胆", "01110"}, {"单双计划", "00010"}}) {
            const auto snapshot = SearchSnapshot::take(table, settings(limit, "100", kind, mask));
            BackTester tester(snapshot);
            for (int i = 0; i < 300; ++i) {
                const auto coder = ql::engine::formula::PlanCoder::make(generateFormula(rng), EvaluatorKind::Fast);
                const BackTestResult full = tester.run(coder, false);
                const BackTestResult quick = tester.run(coder, true);
                const auto row = snapshot.listedRow(coder.formula(), full);
                const auto quickRow = snapshot.listedRow(coder.formula(), quick);
                ASSERT_EQ(row.has_value(), quickRow.has_value()) << coder.formula() << " limit " << limit;
                if (row) {
                    ++listed;
                    EXPECT_EQ(row->rateText, quickRow->rateText);
                    EXPECT_EQ(row->planText, quickRow->planText);
                    EXPECT_EQ(row->openedText, quickRow->openedText);
                }
                givenUp += quick.belowLimit;
            }
        }
    }
    EXPECT_GT(listed, 0);
    EXPECT_GT(givenUp, 0);
}

// Workers test candidates in pairs; each of a pair must come out as it would alone, whichever
// of the two walks ends first, whether the fast or the literal evaluator computes the plans,
// and whatever the back-tester kept from the candidates before.
TEST_F(Fixture, PairedBackTestsAgreeWithSingleOnes)
{
    std::mt19937_64 rng(11);
    auto same = [](const BackTestResult &x, const BackTestResult &y) {
        return x.hits == y.hits && x.misses == y.misses && x.belowLimit == y.belowLimit && x.planText == y.planText
            && x.startIssue == y.startIssue;
    };
    for (const char *limit : {"0", "90"}) {
        for (const auto &[kind, mask] :
            {std::pair {"定位计划", "00001"}, {"三星杀胆", "01110"}, {"大小计划", "10000"}, {"五星毒胆", "00000"}}) {
            const auto snapshot = SearchSnapshot::take(table, settings(limit, "100", kind, mask));
            BackTester tester(snapshot);
            for (int i = 0; i < 60; ++i) {
                const auto evaluator = i % 6 == 5 ? EvaluatorKind::Literal : EvaluatorKind::Fast;
                const auto a = ql::engine::formula::PlanCoder::make(generateFormula(rng), evaluator);
                const auto b = ql::engine::formula::PlanCoder::make(
                    i % 7 == 3 ? std::string("A") : generateFormula(rng), EvaluatorKind::Fast);
                for (bool stop : {false, true}) {
                    BackTestResult pairA, pairB;
                    tester.runPair(a, b, pairA, pairB, stop);
                    // Fresh back-testers: nothing carried over from earlier candidates.
                    EXPECT_TRUE(same(pairA, BackTester(snapshot).run(a, stop)))
                        << a.formula() << " limit " << limit << " " << kind;
                    EXPECT_TRUE(same(pairB, BackTester(snapshot).run(b, stop)))
                        << b.formula() << " limit " << limit << " " << kind;
                }
            }
        }
    }
}
