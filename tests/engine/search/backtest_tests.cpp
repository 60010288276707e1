#include "searchfixture.h"

#include "formula/evaluatorkind.h"
#include "plans/planwalk.h"
#include "search/backtest.h"
#include "search/formulagenerator.h"

#include <gtest/gtest.h>

#include <random>

using namespace ql::engine::search;
using ql::engine::formula::EvaluatorKind;
using searchtest::g;

namespace {

// Issues 041 … 046 of one day; the worked history with the newest result given.
ql::engine::draws::DrawTable workedHistory(const std::string &newest)
{
    return plantest::makeTable({{"20150101041", "12345"}, {"20150101042", "48806"}, {"20150101043", "70318"},
        {"20150101044", "21569"}, {"20150101045", "35142"}, {"20150101046", newest}});
}

class BothEvaluators : public ::testing::TestWithParam<EvaluatorKind> { };

TEST_P(BothEvaluators, WorkedBackTestHitOnTheNewestDraw)
{
    const auto table = workedHistory("90817");
    const auto snapshot
        = SearchSnapshot::take(table, searchtest::settings("定位计划", "20150101042", "3", "5", "00001", "60"));
    const BackTestResult r = backTest(snapshot, "BC-26EE", GetParam());
    EXPECT_EQ(r.hits, 2);
    EXPECT_EQ(r.misses, 1);
    EXPECT_EQ(r.planText, "34567");
    const auto row = snapshot.listedRow("BC-26EE", r);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->formula, "BC-26EE");
    EXPECT_EQ(row->rateText, "66.67");
    EXPECT_EQ(row->planText, "34567");
    EXPECT_EQ(row->openedText, "1");
    // The plan after a hit on the newest draw starts with the draw after it, as the plan run's.
    EXPECT_EQ(r.startIssue, "047");
}

TEST_P(BothEvaluators, WorkedBackTestWithTheLastWindowOpen)
{
    const auto table = workedHistory("90812");
    const auto snapshot
        = SearchSnapshot::take(table, searchtest::settings("定位计划", "20150101042", "3", "5", "00001", "50"));
    const BackTestResult r = backTest(snapshot, "BC-26EE", GetParam());
    EXPECT_EQ(r.hits, 1);
    EXPECT_EQ(r.misses, 1);
    EXPECT_EQ(r.startIssue, "046");
    const auto row = snapshot.listedRow("BC-26EE", r);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->rateText, "50");
    EXPECT_EQ(row->planText, "13567");
    EXPECT_EQ(row->openedText, "2");
}

INSTANTIATE_TEST_SUITE_P(Search, BothEvaluators, ::testing::Values(EvaluatorKind::Literal, EvaluatorKind::Fast));

// The formula "A" with one code gives the plan of the first digit of the draw it comes from.
TEST(BackTest, OpenWindowOverMidnight)
{
    const auto table
        = plantest::makeTable({{"20150101116", "30000"}, {"20150101117", "90003"}, {"20150101118", "00000"},
            {"20150101119", "00000"}, {"20150101120", "00000"}, {"20150102001", "00000"}, {"20150102002", "00000"}});
    const auto snapshot
        = SearchSnapshot::take(table, searchtest::settings("定位计划", "20150101117", "6", "1", "00001"));
    const BackTestResult r = backTest(snapshot, "A");
    EXPECT_EQ(r.hits, 1);
    EXPECT_EQ(r.misses, 0);
    EXPECT_EQ(r.planText, "9");
    EXPECT_EQ(r.startIssue, "118");
    const auto row = snapshot.listedRow("A", r);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->rateText, "100");
    EXPECT_EQ(row->openedText, "6");
}

// A miss in the last period on the newest draw: the next plan starts with the draw after it,
// the day's 121st wrapping to "001".
TEST(BackTest, MissOnTheNewestDrawStartsTheNextIssue)
{
    struct Case {
        const char *newestIssue;
        const char *startIssue;
    };
    for (const Case &c : {Case {"20150101120", "001"}, Case {"20150101045", "046"}}) {
        const std::string day = std::string(c.newestIssue).substr(0, 8);
        const auto table
            = plantest::makeTable({{day + "000", "10000"}, {day + "001", "20001"}, {c.newestIssue, "00003"}});
        // Draw indices: the start is the middle draw; the issue texts only need to differ.
        const auto snapshot
            = SearchSnapshot::take(table, searchtest::settings("定位计划", day + "001", "1", "1", "00001"));
        const BackTestResult r = backTest(snapshot, "A");
        EXPECT_EQ(r.hits, 1) << c.newestIssue;
        EXPECT_EQ(r.misses, 1) << c.newestIssue;
        EXPECT_EQ(r.startIssue, c.startIssue) << c.newestIssue;
        EXPECT_EQ(openedText(c.newestIssue, r.startIssue), "1") << c.newestIssue;
    }
}

// 已开 is the plan report's [H]: a plan that began with the day's first draw has run as many
// draws as the day has had, and one that begins after the newest draw is in its first period.
TEST(BackTest, OpenedColumn)
{
    struct Case {
        const char *newest, *start, *opened;
    } cases[] = {
        {"20150101046", "001", "47"}, {"20150101001", "001", "2"}, {"20150101005", "001", "6"},
        {"20150101046", "047", "1"}, {"20150101046", "046", "2"}, {"20150101046", "044", "4"},
        {"20150102002", "118", "6"}, {"20150101120", "001", "1"}, // after a hit on the day's last draw
    };
    for (const Case &c : cases)
        EXPECT_EQ(openedText(c.newest, c.start), c.opened) << c.newest << " " << c.start;
}

// A plan that opens with the day's first draw and runs on: the row's 已开 and the plan
// report's [H] count the same draws.
TEST(BackTest, OpenedAgreesWithThePlanReportAtTheDaysFirstDraw)
{
    // Yesterday's last draw, then today's 001 to 004; 个 never 9, so a plan of {9} never hits.
    const auto table = plantest::makeTable({{"20150101119", "11111"}, {"20150101120", "11111"},
        {"20150102001", "11112"}, {"20150102002", "11113"}, {"20150102003", "11114"}, {"20150102004", "11115"}});
    const auto snapshot
        = SearchSnapshot::take(table, searchtest::settings("定位计划", "20150102001", "10", "1", "00001"));
    const BackTestResult r = backTest(snapshot, "9");
    EXPECT_EQ(r.startIssue, "001");
    EXPECT_EQ(openedText(table.issueAt(0), r.startIssue), "5");
    ql::engine::plans::WalkInputs in;
    in.startIssue = "20150102001";
    in.periods = "10";
    in.codeCount = 1;
    in.formula = "9";
    in.positions = {false, false, false, false, true};
    in.positionLabel = "x";
    const auto run = ql::engine::plans::walkPlan(table, in);
    EXPECT_NE(run.text.find(" [5] "), std::string::npos) << run.text;
}

// Two draws: the start is the newest, its plan comes from the older one; periods 1 closes the
// window on the newest draw, so the plan shown comes from the newest result's first digit.
struct VariantCase {
    const char *kind;
    const char *mask;
    const char *older;
    const char *newest;
    int hits;
    const char *plan; // UTF-8
};

TEST(BackTest, VariantsTestAndLabelTheirPlans)
{
    const VariantCase cases[] = {
        // 单双: the highest-order ticked digit (千) must have the plan's parity (plan 单 from
        // «3…»), as in the plan run; 个 is not tested.
        {"单双计划", "01001", "30000", "31003", 1, "单"},
        {"单双计划", "01001", "30000", "31002", 1, "单"},
        {"单双计划", "01001", "30000", "42001", 0, "双"},
        // 大小: plan 大 from «7…»; the 十 digit must be big, 个 is not tested.
        {"大小计划", "00011", "70000", "29945", 0, "小"},
        {"大小计划", "00011", "70000", "80095", 1, "大"},
        {"大小计划", "00011", "70000", "80094", 1, "大"},
        // 后三和尾 ignores the boxes: 2 + 5 + 0 = 7 is in the plan «7», 2 + 5 + 1 = 8 is not.
        {"后三和尾", "00000", "70000", "00250", 1, "0"},
        {"后三和尾", "00000", "70000", "00251", 0, "0"},
        // 五星毒胆: any of the five digits.
        {"五星毒胆", "00000", "30000", "12345", 1, "1"},
        {"五星毒胆", "00000", "30000", "12456", 0, "1"},
        // Kill: no ticked digit in the plan.
        {"定位杀胆", "00001", "30000", "00003", 0, "0"},
        {"二星杀胆", "00011", "30000", "00045", 1, "0"},
        // No box ticked: every draw hits General and Kill.
        {"任选计划", "00000", "30000", "99999", 1, "9"},
        {"五星杀胆", "00000", "30000", "33333", 1, "3"},
        // A ticked position the result does not reach is in no plan.
        {"定位计划", "00001", "10000", "1234", 0, "1"},
    };
    for (const VariantCase &c : cases) {
        const auto table = plantest::makeTable({{"20150101010", c.older}, {"20150101011", c.newest}});
        const auto snapshot
            = SearchSnapshot::take(table, searchtest::settings(c.kind, "20150101011", "1", "1", c.mask));
        const BackTestResult r = backTest(snapshot, "A");
        EXPECT_EQ(r.hits, c.hits) << c.kind << ' ' << c.newest;
        EXPECT_EQ(r.misses, 1 - c.hits) << c.kind << ' ' << c.newest;
        EXPECT_EQ(r.planText, g(c.plan)) << c.kind << ' ' << c.newest;
    }
}

// A formula that evaluates for no draw has the fill digits for every plan: its rate says
// nothing about it, so it is never listed, whatever it scores.
TEST(BackTest, FormulasThatNeverEvaluateAreNotListed)
{
    const auto table = workedHistory("90817");
    const auto snapshot
        = SearchSnapshot::take(table, searchtest::settings("任选计划", "20150101042", "3", "9", "00001", "0"));
    for (const char *broken : {"A+", "+", "ZZ", "A/(B-B)"}) {
        const BackTestResult r = backTest(snapshot, broken);
        EXPECT_GT(r.hits + r.misses, 0) << broken;
        EXPECT_FALSE(snapshot.formulaEvaluates(broken)) << broken;
        EXPECT_FALSE(snapshot.listedRow(broken, r)) << broken;
    }
    // One draw that evaluates is enough: B-C is 0 only where B equals C.
    for (const char *sound : {"A+1", "A/(B-C)", "BC-26EE"}) {
        EXPECT_TRUE(snapshot.formulaEvaluates(sound)) << sound;
        EXPECT_TRUE(snapshot.listedRow(sound, backTest(snapshot, sound))) << sound;
    }
}

TEST(BackTest, VariantChoiceFollowsTheKindText)
{
    EXPECT_EQ(searchRuleFor(g("五星毒胆")).variant, SearchVariant::Poison);
    for (const char *kill : {"定位杀胆", "二星杀胆", "五星杀胆", "杀"})
        EXPECT_EQ(searchRuleFor(g(kill)).variant, SearchVariant::Kill) << kill;
    for (const char *general : {"定位计划", "五星计划", "任选计划", "--------", ""})
        EXPECT_EQ(searchRuleFor(g(general)).variant, SearchVariant::General) << general;
    EXPECT_EQ(searchRuleFor(g("单双计划")).values, GeneralValues::OddEven);
    EXPECT_EQ(searchRuleFor(g("大小计划")).values, GeneralValues::BigSmall);
    EXPECT_EQ(searchRuleFor(g("后三和尾")).values, GeneralValues::LastThreeSum);
}

TEST(BackTest, LimitComparesTheSinglePrecisionRate)
{
    const auto table = workedHistory("90817"); // 66.67
    for (const auto &[limit, listed] : std::vector<std::pair<std::string, bool>> {
             {"66.67", false}, {"66.6699", true}, {"66.66", true}, {"60", true}, {"67", false}, {"abc", true}}) {
        const auto snapshot
            = SearchSnapshot::take(table, searchtest::settings("定位计划", "20150101042", "3", "5", "00001", limit));
        EXPECT_EQ(snapshot.listedRow("BC-26EE", backTest(snapshot, "BC-26EE")).has_value(), listed) << limit;
    }
    EXPECT_EQ(searchRate(2, 1), 66.67f);
    EXPECT_EQ(searchRate(1, 2), 33.33f);
    EXPECT_EQ(searchRate(0, 0), 0.0f);
}

TEST(BackTest, NothingDecidedIsNotListed)
{
    // Start on the newest draw with a window that stays open, and a start never converted.
    const auto table = workedHistory("90812");
    for (const std::string &start : {std::string("20150101046"), std::string(), g("最近40期")}) {
        const auto snapshot
            = SearchSnapshot::take(table, searchtest::settings("定位计划", start, "3", "5", "00001", "0"));
        const BackTestResult r = backTest(snapshot, "BC-26EE");
        EXPECT_EQ(r.hits + r.misses, 0);
        EXPECT_FALSE(snapshot.listedRow("BC-26EE", r));
    }
    // No draws at all.
    const ql::engine::draws::DrawTable empty;
    const auto snapshot = SearchSnapshot::take(empty, searchtest::settings("定位计划", "", "3", "5", "00001", "0"));
    EXPECT_EQ(backTest(snapshot, "BC-26EE").hits, 0);
    EXPECT_EQ(snapshot.firstTestedIndex(), -1);
}

TEST(BackTest, WantedRowsReadsTheCountEditor)
{
    const auto table = workedHistory("90812");
    for (const auto &[wanted, rows] : std::vector<std::pair<std::string, std::uint64_t>> {
             {"100", 100}, {"1", 1}, {"0", 1}, {"-5", 1}, {"2.5", 3}, {"x", 1}}) {
        auto s = searchtest::settings("定位计划", "20150101042", "3", "5", "00001");
        s.wanted = wanted;
        EXPECT_EQ(SearchSnapshot::take(table, s).wantedRows(), rows) << wanted;
    }
}

// The search decides plans exactly as the plan run of its kind does, also where the back-test
// leaves cases open (periods below 1, a start on the oldest draw); for 单双 and 大小 with
// several boxes ticked, both test the highest-order one only, so a row's rate is the rate the
// plan then reports.
TEST(BackTest, AgreesWithThePlanWalk)
{
    const auto table = searchtest::chongqing(150);
    ASSERT_EQ(table.drawCount(), 150u);
    std::mt19937_64 rng(11);
    struct Case {
        std::string start;
        const char *periods;
        int codes;
        const char *mask;
        const char *kind = "定位计划";
        ql::engine::plans::WalkRule rule = ql::engine::plans::WalkRule::AllIn;
    };
    using ql::engine::plans::WalkRule;
    const Case cases[] = {
        {table.issueAt(99), "4", 4, "00001"},
        {table.issueAt(39), "3", 5, "00011"},
        {table.issueAt(149), "2", 6, "00100"}, // the oldest draw: no draw before it
        {table.issueAt(0), "5", 5, "00001"}, // the newest draw
        {table.issueAt(60), "0", 5, "00001"}, // periods below 1 run as 1
        {table.issueAt(60), "-3", 3, "10000"},
        {table.issueAt(20), "2.9", 5, "00001"}, // a fraction runs as its whole number
        // Windows as long as a block of draws tested at once, one longer, and several blocks.
        {table.issueAt(100), "8", 1, "00001"},
        {table.issueAt(120), "9", 2, "00001"},
        {table.issueAt(140), "17", 1, "00011"},
        {table.issueAt(99), "3", 4, "01001", "单双计划", WalkRule::OddEven},
        {table.issueAt(99), "2", 4, "11111", "单双计划", WalkRule::OddEven},
        {table.issueAt(80), "3", 4, "00110", "大小计划", WalkRule::BigSmall},
        {table.issueAt(80), "4", 5, "00111", "后三和尾", WalkRule::LastThreeSum},
    };
    for (const Case &c : cases) {
        auto s = searchtest::settings(c.kind, c.start, c.periods, std::to_string(c.codes), c.mask);
        const auto snapshot = SearchSnapshot::take(table, s);
        for (int n = 0; n < 20; ++n) {
            const std::string formula = generateFormula(rng);
            ql::engine::plans::WalkInputs in;
            in.startIssue = c.start;
            in.periods = c.periods;
            in.codeCount = c.codes;
            in.formula = formula;
            in.positions = s.positions;
            in.rule = c.rule;
            in.positionLabel = g("个位");
            const auto walk = ql::engine::plans::walkPlan(table, in);
            const BackTestResult r = backTest(snapshot, formula);
            const std::string where = formula + " " + c.kind + " from " + c.start + " periods " + c.periods;
            EXPECT_EQ(r.hits, walk.hits) << where;
            EXPECT_EQ(r.misses, walk.misses) << where;
            EXPECT_EQ(r.planText, walk.openPlan) << where;
            // The row's 准确率 is the report's.
            if (r.hits + r.misses > 0) {
                const std::string rate = g("准确率：")
                    + ql::engine::plans::percentText(static_cast<double>(r.hits) / (r.hits + r.misses) * 100.0) + "%";
                EXPECT_NE(walk.text.find(rate), std::string::npos) << where;
            }
        }
    }
}

} // namespace
