/*
 * Checks the three special walk rules: odd/even, big/small and the last-three-sum tail. It covers
 * how plan digits turn into a plan text, how a draw turns into a value under the ticked positions,
 * and the exact report lines those rules produce. It also checks that a walk with nothing ticked
 * is refused. One helper builds walk inputs with fixed marks, symbols and note, so each test
 * varies only the rule, formula and positions.
 */
#include "planfixture.h"

#include "plans/planwalk.h"

using namespace ql::engine::plans;
using plantest::g;
using plantest::u;

namespace {

// Builds inputs for a three-period walk starting at issue 040 with five plan digits. The caller
// picks the rule, the formula and which positions are ticked.
WalkInputs specialInputs(WalkRule rule, const std::string &formula, Positions ticked)
{
    WalkInputs in;
    in.startIssue = "20150101040";
    in.periods = "3";
    in.codeCount = 5;
    in.formula = formula;
    in.positions = ticked;
    in.rule = rule;
    in.positionLabel = g("ignored"); // the special kinds build their own
    in.signature = g("青鸾时时彩");
    in.leftSymbol = g("【");
    in.rightSymbol = g("】");
    in.hitMark = g("对√");
    in.missMark = g("错Ｘ");
    in.runningMark = g("未开");
    in.note = g("青鸾计划通");
    return in;
}

} // namespace

TEST(SpecialPlan, PlanTextsFromPlanDigits)
{
    // By these pairs, the plan digits 01234 map to even and small, and 56789 to odd and big. An
    // empty plan falls back to even and small. The sum rule passes its digits through unchanged.
    EXPECT_EQ(u(planText(WalkRule::OddEven, "01234")), "双");
    EXPECT_EQ(u(planText(WalkRule::BigSmall, "01234")), "小");
    EXPECT_EQ(u(planText(WalkRule::OddEven, "56789")), "单");
    EXPECT_EQ(u(planText(WalkRule::BigSmall, "56789")), "大");
    EXPECT_EQ(u(planText(WalkRule::OddEven, "")), "双");
    EXPECT_EQ(u(planText(WalkRule::BigSmall, "")), "小");
    EXPECT_EQ(planText(WalkRule::LastThreeSum, "0127"), "0127");
}

TEST(SpecialPlan, DrawValues)
{
    // Only 个 is ticked, yet the sum rule still adds the last three digits and keeps the units
    // digit of the total.
    const Positions ge = {false, false, false, false, true};
    EXPECT_EQ(drawValue(WalkRule::LastThreeSum, "12345", ge), "2"); // 3 + 4 + 5 = 12
    EXPECT_EQ(drawValue(WalkRule::LastThreeSum, "12999", ge), "7"); // 27
    EXPECT_EQ(u(drawValue(WalkRule::OddEven, "12340", ge)), "双");
    EXPECT_EQ(u(drawValue(WalkRule::OddEven, "12341", ge)), "单");
    // Several boxes: the highest-order one counts (千 here, not 个).
    EXPECT_EQ(u(drawValue(WalkRule::BigSmall, "19990", {false, true, false, false, true})), "大");
    EXPECT_EQ(u(drawValue(WalkRule::BigSmall, "1", {false, false, false, true, false})), "小"); // missing: 0
    // The sum rule hits when the draw's value digit is in the plan: 12345 gives 2, which is in
    // 0257 but not in 0157.
    EXPECT_TRUE(isHit(WalkRule::LastThreeSum, "12345", ge, "0257"));
    EXPECT_FALSE(isHit(WalkRule::LastThreeSum, "12345", ge, "0157"));
}

TEST(SpecialPlan, BigSmallReport)
{
    // Issue 039 precedes the start and only seeds the plan for 040. With 十 ticked, 040's 11111 has
    // tens digit 1 (small, a miss). 041's 56781 has 8 (big), so the plan hits at its second
    // period.
    const auto t = plantest::makeTable({{"20150101039", "99999"}, {"20150101040", "11111"}, {"20150101041", "56781"}});
    const PlanRun run = walkPlan(t, specialInputs(WalkRule::BigSmall, "56789", {false, false, false, true, false}));
    EXPECT_EQ(u(run.text),
        "040-042|青鸾时时彩十位【大】041期 [56781] 对√ [2]\r\n"
        "042-044|青鸾时时彩十位【大】未开 [1] \r\n"
        "\r\n"
        "第[041]开【56781】 计划期数：2 次数：2 准确率：100%\r\n"
        "\r\n"
        "青鸾计划通");
    // One cell for each walked draw, 040 and 041. Each cell holds the derived plan text rather
    // than the plan digits.
    ASSERT_EQ(run.cells.size(), 2u);
    EXPECT_EQ(u(run.cells[0].planText), "大");
    EXPECT_FALSE(run.cells[0].hit);
    EXPECT_TRUE(run.cells[1].hit);
}

TEST(SpecialPlan, OddEvenAndLastThreeSumReports)
{
    const auto t = plantest::makeTable({{"20150101039", "99999"}, {"20150101040", "12340"}, {"20150101041", "12345"}});
    // Plan digits 01234 give "双"; 个 of 12340 is even: a hit on the first period.
    const PlanRun oddEven = walkPlan(t, specialInputs(WalkRule::OddEven, "01234", {false, false, false, false, true}));
    EXPECT_NE(u(oddEven.text).find("040-042|青鸾时时彩个位【双】040期 [12340] 对√ [1]\r\n"), std::string::npos);

    // 后三和尾 writes its own label and the plan digits; 12340 gives 7 (miss), 12345 gives 2.
    const PlanRun sum = walkPlan(t, specialInputs(WalkRule::LastThreeSum, "01234", {false, false, true, true, true}));
    EXPECT_NE(u(sum.text).find("040-042|青鸾时时彩后三和尾【01234】041期 [12345] 对√ [2]\r\n"), std::string::npos);
    // Unlike the other two special rules, the sum rule's cells keep the raw plan digits as the
    // plan text.
    EXPECT_EQ(sum.cells[0].planText, "01234");
}

TEST(SpecialPlan, NoTickedPositionIsRefused)
{
    const auto t = plantest::makeTable({{"20150101039", "99999"}, {"20150101040", "12340"}});
    // An empty Positions ticks nothing, and every special rule returns the refusal status instead
    // of a report.
    for (WalkRule rule : {WalkRule::OddEven, WalkRule::BigSmall, WalkRule::LastThreeSum})
        EXPECT_EQ(walkPlan(t, specialInputs(rule, "01234", {})).status, RunStatus::NoPositionTicked);
}
