#include "planfixture.h"

#include "plans/planstats.h"
#include "plans/planwalk.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace ql::engine::plans;
using plantest::u;

TEST(PlanStatistics, ChancePerDrawIsExactForEveryRule)
{
    // Count over all 100000 draws how often each rule verifies a plan, and compare with the
    // closed forms.
    struct Case {
        WalkRule rule;
        Positions pos;
        const char *plan;
    } cases[] = {
        {WalkRule::AllIn, {false, false, false, false, true}, "01234"},
        {WalkRule::AllIn, {false, false, true, true, true}, "0123456"},
        {WalkRule::AllIn, {true, true, true, true, true}, ""},
        {WalkRule::AnyIn, {true, true, true, true, true}, "7"},
        {WalkRule::NoneIn, {false, true, true, true, false}, "012"},
        {WalkRule::NoneIn, {false, false, false, false, true}, ""},
        {WalkRule::LastThreeSum, {false, false, true, true, true}, "0127"},
    };
    for (const auto &c : cases) {
        int hits = 0;
        char draw[12] = {}; // room for any int, which the compiler cannot rule out
        for (int n = 0; n < 100000; ++n) {
            std::snprintf(draw, sizeof draw, "%05d", n);
            hits += isHit(c.rule, draw, c.pos, c.plan);
        }
        const int tested = static_cast<int>(std::count(c.pos.begin(), c.pos.end(), true));
        EXPECT_NEAR(chancePerDraw(c.rule, distinctDigits(c.plan), tested), hits / 100000.0, 1e-12) << c.plan;
    }
    EXPECT_EQ(chancePerDraw(WalkRule::OddEven, 5, 1), 0.5);
    EXPECT_EQ(chancePerDraw(WalkRule::BigSmall, 5, 1), 0.5);
    // The search tests every ticked digit of 单双 and 大小; with none tested every draw hits.
    EXPECT_EQ(chancePerDraw(WalkRule::OddEven, 5, 2), 0.25);
    EXPECT_EQ(chancePerDraw(WalkRule::AllIn, 0, 0), 1.0);
    EXPECT_NEAR(chancePerPlan(WalkRule::AllIn, 5, 1, 3), 0.875, 1e-15);
    EXPECT_EQ(distinctDigits("00567"), 4);
}

// A plan cannot miss exactly when a uniform draw verifies it for sure, whatever positions it
// tests: the refusal of such searches and the flag on such runs rest on this.
TEST(PlanStatistics, PlansThatCannotMissAreThoseChanceAlwaysVerifies)
{
    for (WalkRule rule : {WalkRule::AllIn, WalkRule::AnyIn, WalkRule::NoneIn, WalkRule::OddEven, WalkRule::BigSmall,
             WalkRule::LastThreeSum}) {
        for (int count : {-1, 0, 1, 5, 9, 10, 11, 1000}) {
            for (int tested = 1; tested <= 5; ++tested) {
                const bool sure = chancePerDraw(rule, std::clamp(count, 0, 10), tested) == 1.0;
                EXPECT_EQ(planCannotMiss(rule, count), sure)
                    << static_cast<int>(rule) << " codes " << count << " tested " << tested;
            }
        }
    }
}

TEST(PlanStatistics, StreaksAndLine)
{
    StatisticsBuilder b(WalkRule::AllIn, 1, 3);
    for (bool hit : {true, false, false, true, false, false, false})
        b.decided("01234", hit);
    PlanStatistics s = b.finish("01234");
    EXPECT_EQ(s.longestMissStreak, 3);
    EXPECT_EQ(s.currentStreak, 3);
    EXPECT_FALSE(s.currentStreakHits);
    EXPECT_NEAR(s.chancePercent, 87.5, 1e-9);
    EXPECT_EQ(
        u(statisticsLine(s)), "随机基准：同形计划纯凭运气的准确率 87.5%，本次 28.57%；最长连错 3 次，当前连错 3 次");

    StatisticsBuilder h(WalkRule::OddEven, 1, 1);
    h.decided("1", false);
    h.decided("1", true);
    h.decided("1", true);
    s = h.finish("");
    EXPECT_EQ(s.longestMissStreak, 1);
    EXPECT_EQ(
        u(statisticsLine(s)), "随机基准：同形计划纯凭运气的准确率 50%，本次 66.67%；最长连错 1 次，当前连对 2 次");

    // Nothing decided yet: the open plan's chance, and no invented accuracy.
    EXPECT_EQ(u(statisticsLine(StatisticsBuilder(WalkRule::NoneIn, 2, 2).finish("01234"))),
        "随机基准：同形计划纯凭运气的准确率 43.75%，本次尚无已验证的计划");
}

TEST(PlanStatistics, ComeWithEveryRun)
{
    // A plan of 01234 on 个 over three periods; it hits once, then misses once.
    const auto t = plantest::makeTable({{"20150101039", "99999"}, {"20150101040", "11119"}, {"20150101041", "56781"},
        {"20150101042", "11115"}, {"20150101043", "11116"}, {"20150101044", "20386"}});
    WalkInputs in;
    in.startIssue = "20150101040";
    in.periods = "3";
    in.codeCount = 5;
    in.formula = "01234";
    in.positions = {false, false, false, false, true};
    in.positionLabel = "";
    const PlanRun run = walkPlan(t, in);
    EXPECT_EQ(run.statistics.decidedPlans, 2);
    // The formula reads no draw: its plan is 01234 whatever comes, and the line says so first.
    EXPECT_EQ(u(statisticsLine(run.statistics)),
        "公式中没有A–E，计划不随开奖变化；"
        "随机基准：同形计划纯凭运气的准确率 87.5%，本次 50%；最长连错 1 次，当前连错 1 次");
    in.formula = "01234+e-e";
    EXPECT_TRUE(walkPlan(t, in).statistics.formulaReadsDraws);

    // Formulas that evaluate for no draw give the fill digits every time, and say so first.
    for (const char *failing : {"A+", "A/(B-B)", ""}) {
        in.formula = failing;
        const PlanStatistics st = walkPlan(t, in).statistics;
        EXPECT_FALSE(st.formulaEvaluates) << failing;
        EXPECT_EQ(u(statisticsLine(st)).rfind("公式无法计算，计划不随开奖变化；随机基准：", 0), 0u) << failing;
    }
    // One draw that evaluates is enough: A/(B-C) divides by zero only where B equals C.
    for (const char *sound : {"A/(B-C)", "A+1"}) {
        in.formula = sound;
        EXPECT_TRUE(walkPlan(t, in).statistics.formulaEvaluates) << sound;
    }
}

TEST(PlanStatistics, LineEndsWithWhatTheSearchFound)
{
    StatisticsBuilder b(WalkRule::AllIn, 1, 3);
    b.decided("01234", true);
    PlanStatistics s = b.finish("01234");
    s.finding = SearchFinding {20, 85.714285, 0.1234};
    EXPECT_EQ(u(statisticsLine(s)),
        "随机基准：同形计划纯凭运气的准确率 87.5%，本次 100%；最长连错 0 次，当前连对 1 次"
        "；找公式时此前20期准确率 85.71%，偶然概率 12%");
    // Without an earlier window only the chance is known.
    s.finding = SearchFinding {20, std::nullopt, 0.0035};
    EXPECT_EQ(u(statisticsLine(s)).substr(u(statisticsLine(s)).rfind("；")), "；找公式时偶然概率 0.35%");
}

TEST(PlanStatistics, ChancePercentHasTwoSignificantDigits)
{
    const std::pair<double, const char *> cases[] = {
        {0.0035, "0.35%"},
        {0.1234, "12%"},
        {0.0996, "10%"}, // rounding carries into a new digit
        {0.5, "50%"},
        {0.00106, "0.11%"},
        {0.00102, "0.1%"}, // no trailing zero
        {0.999, "100%"},
        {1.0, "100%"},
        {0.0, "0%"},
        {3e-9, "<0.0001%"},
        {1.5e-6, "0.00015%"},
    };
    for (const auto &[p, text] : cases)
        EXPECT_EQ(chancePercentText(p), text) << p;
}

TEST(PlanStatistics, FormulaLettersAreTheOnlyPartDrawsChange)
{
    const std::pair<std::string, bool> cases[] = {
        {"BC-26EE", true},
        {"a*2", true},
        {"123+456", false},
        {"", false},
        {"FGH", false},
        {"\xb0\x41", false}, // a double-byte character whose trail byte is "A"
        {"\xb0\x41"
         "E",
            true},
    };
    for (const auto &[formula, reads] : cases)
        EXPECT_EQ(readsDrawLetters(formula), reads) << formula;
}
