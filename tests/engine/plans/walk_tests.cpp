/*
 * Exercises the plan walk end to end. walkPlan turns the formula into plan digits, follows each
 * plan over up to the given number of periods and judges each draw under the rule. It then writes
 * a CRLF report: decided plan lines, one open running line, a blank line, a summary, a blank line
 * and the note. The tests pin the exact layout and the cells each walked draw gets. They also
 * cover odd periods, start issues and empty tables or plans, the flags for meaningless figures,
 * and how runPlan maps panel settings and kinds onto a walk. Two tests require the literal and
 * fast evaluators to agree, on real draws and on short or letter-holding ones.
 */
#include "planfixture.h"

#include "formula/evaluatorkind.h"
#include "plans/panelrules.h"
#include "plans/planwalk.h"

#include "draws/drawfile.h"

#include <cstdlib>

using namespace ql::engine::plans;
using plantest::g;
using plantest::u;
using ql::engine::draws::DrawTable;
using ql::engine::formula::EvaluatorKind;

namespace {

// The constant formula "01234" gives the plan digits 01234 for every draw: the report's
// layout can be checked by hand.
WalkInputs inputs(
    const std::string &start, const std::string &periods = "3", int codeCount = 5, WalkRule rule = WalkRule::AllIn)
{
    WalkInputs in;
    in.startIssue = start;
    in.periods = periods;
    in.codeCount = codeCount;
    in.formula = "01234";
    // Only 个 is ticked, so each draw is judged by its last digit. The label is given here;
    // TickedLabelAndItsRefusal clears it to see the label the walk builds from the ticks.
    in.positions = {false, false, false, false, true};
    in.rule = rule;
    in.positionLabel = g("个位");
    in.signature = g("青鸾");
    in.leftSymbol = g("【");
    in.rightSymbol = g("】");
    in.hitMark = g("对√");
    in.missMark = g("错Ｘ");
    in.runningMark = g("未开");
    in.note = g("青鸾计划通");
    return in;
}

// Issues 039 to 045 of one day; the plan 01234 on 个 misses, hits, misses three times (the
// third period closes the plan) and stays open on the newest draw.
DrawTable sampleDay()
{
    // Last digits from 040 to 045 are 9, 1, 5, 6, 6, 7; against 01234 only 041's 1 is inside the
    // plan.
    return plantest::makeTable({{"20150101039", "99999"}, {"20150101040", "11119"}, {"20150101041", "56781"},
        {"20150101042", "11115"}, {"20150101043", "11116"}, {"20150101044", "20386"}, {"20150101045", "11117"}});
}

// Splits on CRLF and always keeps the text after the last separator as a final element. A trailing
// CRLF therefore yields an empty last line, and text without any CRLF yields a single line.
std::vector<std::string> crlfLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::size_t from = 0;
    // After each match, from skips the two separator bytes.
    for (std::size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
        lines.push_back(text.substr(from, at - from));
    lines.push_back(text.substr(from));
    return lines;
}

} // namespace

TEST(PlanWalk, ReportLinesSummaryNoteAndCells)
{
    const DrawTable t = sampleDay();
    // Trace: the plan for 040 misses on 9, then hits on 041's 1 at period 2. The next plan starts
    // at 042 and misses 042, 043 and 044, closing at its third period. The plan from 045 has one
    // draw behind it, so the running line shows its next period as 2. The summary counts 6 walked
    // draws, 3 plans and 1 hit of 2 decided.
    const PlanRun run = walkPlan(t, inputs("20150101040"));
    ASSERT_EQ(run.status, RunStatus::Done);
    EXPECT_EQ(u(run.text),
        "040-042|青鸾个位【01234】041期 [56781] 对√ [2]\r\n"
        "042-044|青鸾个位【01234】044期 [20386] 错Ｘ [3]\r\n"
        "045-047|青鸾个位【01234】未开 [2] \r\n"
        "\r\n"
        "第[045]开【11117】 计划期数：6 次数：3 准确率：50%\r\n"
        "\r\n"
        "青鸾计划通");
    EXPECT_EQ(run.hits, 1);
    EXPECT_EQ(run.misses, 1);
    EXPECT_EQ(run.openPlan, "01234");
    EXPECT_EQ(run.runningLine, 2u);
    EXPECT_EQ(run.summaryLine, 4u);
    ASSERT_EQ(run.cells.size(), 6u);
    // Every walked draw gets a cell, hit or not; draws in the still-open plan count as not hit.
    const bool hits[6] = {false, true, false, false, false, false};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(run.cells[i].index, 5 - i); // from the start issue towards the newest
        EXPECT_EQ(run.cells[i].planText, "01234");
        EXPECT_EQ(run.cells[i].hit, hits[i]) << i;
    }
}

TEST(PlanWalk, HitOnNewestDrawOpensThePlanAfterIt)
{
    // After "120" comes "001"; the open plan's next draw is its first period.
    const DrawTable t = plantest::makeTable({{"20150101119", "99999"}, {"20150101120", "11111"}});
    // The summary counts one walked draw and two plans: the one decided on 120 and the open one
    // starting at 001.
    EXPECT_EQ(u(walkPlan(t, inputs("20150101120")).text),
        "120-002|青鸾个位【01234】120期 [11111] 对√ [1]\r\n"
        "001-003|青鸾个位【01234】未开 [1] \r\n"
        "\r\n"
        "第[120]开【11111】 计划期数：1 次数：2 准确率：100%\r\n"
        "\r\n"
        "青鸾计划通");
}

TEST(PlanWalk, OpenPlanOverMidnightCountsItsPeriods)
{
    // Draws 119, 120 and 001 are in the plan; the next is its 4th period. No plan is decided:
    // the accuracy reads 0.
    const DrawTable t = plantest::makeTable(
        {{"20150101118", "99999"}, {"20150101119", "99999"}, {"20150101120", "99999"}, {"20150102001", "99999"}});
    const PlanRun run = walkPlan(t, inputs("20150101119", "4"));
    EXPECT_EQ(u(run.text),
        "119-002|青鸾个位【01234】未开 [4] \r\n"
        "\r\n"
        "第[001]开【99999】 计划期数：3 次数：1 准确率：0%\r\n"
        "\r\n"
        "青鸾计划通");
    // One cell for each walked draw, 119, 120 and 001, even though no plan was decided.
    EXPECT_EQ(run.cells.size(), 3u);
}

TEST(PlanWalk, OnePeriodDecidesEveryPlanOnItsFirstDraw)
{
    const DrawTable t = sampleDay();
    // With one period, each plan covers only its own issue, so the range prints that issue twice
    // and every draw decides a plan. That gives 1 hit of 6 decided, 16.67%, and seven plans
    // counting the open one.
    const std::string expected = "040-040|青鸾个位【01234】040期 [11119] 错Ｘ [1]\r\n"
                                 "041-041|青鸾个位【01234】041期 [56781] 对√ [1]\r\n"
                                 "042-042|青鸾个位【01234】042期 [11115] 错Ｘ [1]\r\n"
                                 "043-043|青鸾个位【01234】043期 [11116] 错Ｘ [1]\r\n"
                                 "044-044|青鸾个位【01234】044期 [20386] 错Ｘ [1]\r\n"
                                 "045-045|青鸾个位【01234】045期 [11117] 错Ｘ [1]\r\n"
                                 "046-046|青鸾个位【01234】未开 [1] \r\n"
                                 "\r\n"
                                 "第[045]开【11117】 计划期数：6 次数：7 准确率：16.67%\r\n"
                                 "\r\n"
                                 "青鸾计划通";
    // Periods below 1 and texts that are no number run as one period.
    for (const char *periods : {"1", "0", "-2", "abc", ""})
        EXPECT_EQ(u(walkPlan(t, inputs("20150101040", periods)).text), expected) << periods;
}

TEST(PlanWalk, EmptyPlanNeverHitsAllInAndAlwaysHitsNoneIn)
{
    const DrawTable t = sampleDay();
    for (int count : {0, -3}) {
        // A code count of zero or below gives an empty plan. Under AllIn the tested digit is never
        // in it, so both three-period plans (040-042 and 043-045) close as misses.
        const PlanRun allIn = walkPlan(t, inputs("20150101040", "3", count));
        EXPECT_EQ(allIn.hits, 0);
        EXPECT_EQ(allIn.misses, 2);
        EXPECT_NE(u(allIn.text).find("040-042|青鸾个位【】042期 [11115] 错Ｘ [3]\r\n"), std::string::npos);

        // Under NoneIn an empty plan holds no tested digit, so every draw hits at its first
        // period. Kill plans write 杀 after the label.
        const PlanRun noneIn = walkPlan(t, inputs("20150101040", "3", count, WalkRule::NoneIn));
        EXPECT_EQ(noneIn.hits, 6);
        EXPECT_EQ(noneIn.misses, 0);
        EXPECT_NE(u(noneIn.text).find("040-042|青鸾个位杀【】040期 [11119] 对√ [1]\r\n"), std::string::npos);
    }
}

// Plans every draw verifies, and formulas that evaluate for no draw, are flagged on the
// report's first line (the copy that goes to chat carries it) and in the statistics; the
// running and summary lines move down with it.
TEST(PlanWalk, MeaninglessFiguresAreFlaggedOnTheReportsFirstLine)
{
    const DrawTable t = sampleDay();
    // In the cases below, a code count of 0 under NoneIn or 10 under AllIn makes every draw a hit.
    // Nine codes under AllIn, and OddEven with ten, can still miss. "A+" and "+" evaluate for no
    // draw. When both flags apply, they join in that order with a full-width separator.
    struct Case {
        int codeCount;
        WalkRule rule;
        const char *formula;
        const char *firstLine; // empty: no flag
    } cases[] = {
        {0, WalkRule::NoneIn, "01234", "计划包含全部号码，必中，准确率无意义"},
        {10, WalkRule::AllIn, "A+B", "计划包含全部号码，必中，准确率无意义"},
        {5, WalkRule::AllIn, "A+", "公式无法计算，计划不随开奖变化"},
        {0, WalkRule::NoneIn, "+", "计划包含全部号码，必中，准确率无意义；公式无法计算，计划不随开奖变化"},
        {5, WalkRule::NoneIn, "01234", ""},
        {9, WalkRule::AllIn, "A+B", ""},
        {10, WalkRule::OddEven, "A+B", ""},
    };
    for (const Case &c : cases) {
        WalkInputs in = inputs("20150101040", "3", c.codeCount, c.rule);
        in.formula = c.formula;
        const PlanRun run = walkPlan(t, in);
        const std::string text = u(run.text);
        // The flag, if any, is everything before the first CRLF.
        const std::string first = text.substr(0, text.find("\r\n"));
        const std::vector<std::string> lines = crlfLines(text);
        // runningLine and summaryLine must still point at the open-plan and summary lines after a
        // flag pushes them down.
        ASSERT_GT(lines.size(), run.summaryLine) << c.formula;
        EXPECT_NE(lines[run.runningLine].find("未开"), std::string::npos) << c.formula;
        EXPECT_EQ(lines[run.summaryLine].rfind("第[045]开", 0), 0u) << c.formula;
        // An empty flag means the report opens with the first plan range, and the statistics line
        // carries no certainty note.
        if (*c.firstLine == 0) {
            EXPECT_EQ(first.find("040-"), 0u) << c.formula;
            EXPECT_EQ(u(statisticsLine(run.statistics)).find("必中"), std::string::npos) << c.formula;
            continue;
        }
        EXPECT_EQ(first, c.firstLine) << c.formula;
        // With a flag, the statistics line must begin with the same flag followed by the
        // full-width separator.
        EXPECT_EQ(u(statisticsLine(run.statistics)).rfind(std::string(c.firstLine) + "；", 0), 0u) << c.formula;
    }
}

TEST(PlanWalk, KillPlanHitsWhenNoTestedDigitIsInThePlan)
{
    const DrawTable t = sampleDay();
    // 041's last digit 1 is in the plan, so the second plan survives into 042 and hits at its
    // second period. Every other draw's last digit lies outside 01234 and hits at once.
    const PlanRun run = walkPlan(t, inputs("20150101040", "3", 5, WalkRule::NoneIn));
    EXPECT_EQ(u(run.text),
        "040-042|青鸾个位杀【01234】040期 [11119] 对√ [1]\r\n"
        "041-043|青鸾个位杀【01234】042期 [11115] 对√ [2]\r\n"
        "043-045|青鸾个位杀【01234】043期 [11116] 对√ [1]\r\n"
        "044-046|青鸾个位杀【01234】044期 [20386] 对√ [1]\r\n"
        "045-047|青鸾个位杀【01234】045期 [11117] 对√ [1]\r\n"
        "046-048|青鸾个位杀【01234】未开 [1] \r\n"
        "\r\n"
        "第[045]开【11117】 计划期数：6 次数：6 准确率：100%\r\n"
        "\r\n"
        "青鸾计划通");
}

TEST(PlanWalk, StartIssueNotHeldGivesOnlyTheRunningLine)
{
    const DrawTable t = sampleDay();
    // A start issue newer than every held draw walks nothing. There are no cells and zero walked
    // draws, and the only plan line is the running one, whose range begins at 001.
    const PlanRun run = walkPlan(t, inputs("20990101001"));
    EXPECT_EQ(u(run.text),
        "001-003|青鸾个位【01234】未开 [46] \r\n"
        "\r\n"
        "第[045]开【11117】 计划期数：0 次数：1 准确率：0%\r\n"
        "\r\n"
        "青鸾计划通");
    EXPECT_TRUE(run.cells.empty());

    // Nothing held at all: still a report, and no draw is read.
    const PlanRun empty = walkPlan(DrawTable {}, inputs("20150101040"));
    EXPECT_EQ(u(empty.text).substr(0, 8), "040-042|");
    // With an empty table, the summary's issue and result are left empty.
    EXPECT_NE(u(empty.text).find("第[]开【】 计划期数：0 次数：1 准确率：0%"), std::string::npos);
}

TEST(PlanWalk, OldestDrawAsStartGivesTheFirstPlanAndTheWalkBeginsAfterIt)
{
    const DrawTable t = sampleDay();
    // The oldest row can only seed a plan and is never verified. Starting there therefore gives
    // the same report as starting one row later, and the cells still begin at index 5, which is
    // 040.
    const PlanRun fromOldest = walkPlan(t, inputs("20150101039"));
    const PlanRun fromNext = walkPlan(t, inputs("20150101040"));
    EXPECT_EQ(fromOldest.text, fromNext.text);
    ASSERT_EQ(fromOldest.cells.size(), fromNext.cells.size());
    EXPECT_EQ(fromOldest.cells.front().index, 5u);

    // A single draw: it only gives the plan for the draw after it.
    const DrawTable one = plantest::makeTable({{"20150101120", "12345"}});
    // One draw walks nothing; the open plan's range starts at 001, the issue after 120.
    EXPECT_EQ(u(walkPlan(one, inputs("20150101120")).text),
        "001-003|青鸾个位【01234】未开 [1] \r\n"
        "\r\n"
        "第[120]开【12345】 计划期数：0 次数：1 准确率：0%\r\n"
        "\r\n"
        "青鸾计划通");
}

TEST(PlanWalk, TickedLabelAndItsRefusal)
{
    const DrawTable t = sampleDay();
    WalkInputs in = inputs("20150101040");
    // With no explicit label, the walk names the ticked positions itself: ticking 百 and 个 gives
    // 百个位.
    in.positionLabel.reset();
    in.positions = {false, false, true, false, true};
    EXPECT_NE(u(walkPlan(t, in).text).find("青鸾百个位【01234】"), std::string::npos);
    // An empty mask is refused outright: no report text and no cells.
    in.positions = {};
    const PlanRun refused = walkPlan(t, in);
    EXPECT_EQ(refused.status, RunStatus::NoPositionTicked);
    EXPECT_TRUE(refused.text.empty());
    EXPECT_TRUE(refused.cells.empty());
}

TEST(PlanWalk, VerificationRules)
{
    struct Case {
        WalkRule rule;
        const char *result;
        Positions pos;
        const char *plan;
        bool hit;
    } cases[] = {
        {WalkRule::AllIn, "12345", {false, false, false, true, true}, "45", true},
        {WalkRule::AllIn, "12345", {false, false, false, true, true}, "5", false},
        {WalkRule::AllIn, "12345", {true, true, true, true, true}, "0123456789", true},
        {WalkRule::AllIn, "12345", {false, false, false, false, true}, "", false},
        {WalkRule::AllIn, "123", {false, false, false, false, true}, "0123456789", false}, // no 个 digit
        {WalkRule::AnyIn, "12345", {true, true, true, true, true}, "5", true},
        {WalkRule::AnyIn, "12345", {true, true, true, true, true}, "0", false},
        {WalkRule::NoneIn, "12345", {false, false, true, true, true}, "12", true},
        {WalkRule::NoneIn, "12345", {false, false, true, true, true}, "3", false},
        {WalkRule::NoneIn, "12345", {false, false, false, false, true}, "", true},
    };
    // AllIn needs every tested digit to be in the plan, AnyIn at least one, and NoneIn none. A
    // tested position missing from the result, as with 123 having no 个 digit, fails AllIn. An
    // empty plan fails AllIn but passes NoneIn.
    for (const auto &c : cases)
        EXPECT_EQ(isHit(c.rule, c.result, c.pos, c.plan), c.hit) << c.result << " / " << c.plan;
}

TEST(PlanWalk, AccuracyText)
{
    // accuracyText(hits, misses) gives the share of hits among decided plans, with at most two
    // decimals and trailing zeros dropped; with nothing decided it reads 0. For example, 2 and 1
    // give 2/3, which prints 66.67.
    EXPECT_EQ(accuracyText(0, 0), "0");
    EXPECT_EQ(accuracyText(2, 1), "66.67");
    EXPECT_EQ(accuracyText(1, 1), "50");
    EXPECT_EQ(accuracyText(3, 0), "100");
    EXPECT_EQ(accuracyText(0, 4), "0");
    EXPECT_EQ(accuracyText(1, 31), "3.13"); // 3.125: half away from zero
    EXPECT_EQ(accuracyText(1, 6), "14.29");
}

TEST(PlanWalk, RunPlanPicksTheKindsRuleLabelAndCodeCount)
{
    const DrawTable t = sampleDay();
    ql::engine::store::PlanSettings panel;
    panel.formula = "01234";
    panel.periods = "3";
    // Code count 2 cuts the plan 01234 to 01 for the kinds below, except 五星毒胆, which keeps one
    // digit.
    panel.codeCount = "2";
    panel.signature = g("青鸾");
    panel.leftSymbol = g("【");
    panel.rightSymbol = g("】");
    panel.hitMark = g("对√");
    panel.missMark = g("错Ｘ");
    panel.runningMark = g("未开");
    panel.note = g("青鸾计划通");

    // 五星毒胆 runs with one plan digit whatever its editor says.
    panel.position = g("五星毒胆");
    const PlanRun poison = runPlan(t, PlanKind::FivePoison, "20150101040", panel);
    for (const auto &cell : poison.cells)
        EXPECT_EQ(cell.planText, "0");
    EXPECT_NE(u(poison.text).find("青鸾五星毒胆【0】044期 [20386] 对√ [2]"), std::string::npos);

    // The kill kinds test the positions of the choice and write "杀" after it.
    panel.position = g("后二");
    const PlanRun kill = runPlan(t, PlanKind::TwoStarKill, "20150101040", panel);
    // 040, 041 and 042 each have a 1 in their last two digits, so the kill plan 01 misses at its
    // third period.
    EXPECT_NE(u(kill.text).find("040-042|青鸾后二杀【01】042期 [11115] 错Ｘ [3]"), std::string::npos);

    // Tab 2 reads the mask; an empty start issue is refused before anything else.
    panel.position = "00000";
    EXPECT_EQ(runPlan(t, PlanKind::AnyPosition, "20150101040", panel).status, RunStatus::NoPositionTicked);
    // The mask here still ticks nothing, yet the status reports the missing start issue, so that
    // check comes first.
    EXPECT_EQ(runPlan(t, PlanKind::AnyPosition, "", panel).status, RunStatus::NoStartIssue);
    panel.position = "1"; // a short mask: the missing characters are not ticked
    // The single character 1 ticks 万 alone.
    EXPECT_NE(
        u(runPlan(t, PlanKind::AnyPosition, "20150101040", panel).text).find("青鸾万位【01】"), std::string::npos);
}

TEST(PlanWalk, ApplyCellsWritesOnlyTheWalkedRows)
{
    DrawTable t = sampleDay();
    // Index 6 is the oldest row, 039; a walk starting at 041 never touches it.
    t.setPlanCell(6, "old");
    const PlanRun run = walkPlan(t, inputs("20150101041"));
    // applyCells writes each cell's plan text and verdict into the row its index names. Row 5
    // (040) was not walked and keeps no verdict. Row 4 (041) is a hit. Row 0 (045) is a miss even
    // though its plan is still open.
    applyCells(t, run.cells);
    EXPECT_EQ(t.at(6).planCell, "old");
    EXPECT_EQ(t.at(5).verdict, ql::engine::draws::Verdict::None);
    EXPECT_EQ(t.at(4).planCell, "01234");
    EXPECT_EQ(t.at(4).verdict, ql::engine::draws::Verdict::Hit);
    EXPECT_EQ(t.at(0).verdict, ql::engine::draws::Verdict::Miss);
}

TEST(PlanWalk, LiteralAndFastEvaluatorsGiveTheSameRunOnRealDraws)
{
    // The test needs QL_DATA_DIR to name a directory holding draws/cqssc-history.txt and fails
    // without it.
    const char *dir = std::getenv("QL_DATA_DIR");
    ASSERT_NE(dir, nullptr);
    auto draws = ql::engine::draws::readDrawFile(std::string(dir) + "/draws/cqssc-history.txt");
    ASSERT_TRUE(draws.ok()) << draws.error();
    DrawTable t;
    // Loads the last 400 draws in file order, adding each as the newest row.
    for (std::size_t i = draws->size() - 400; i < draws->size(); ++i)
        t.addNewest((*draws)[i].first, (*draws)[i].second);
    // Indexes count back from the newest row, so starting at index 350 walks 351 draws, which is
    // the cell count checked below.
    const std::string start = t.issueAt(350);
    const char *formulas[] = {"BC-26EE", "699C-265+22*5D", "E7*B8E74D68/D88CC/827B219A4C/C7EC6100A9/C9DD2",
        "98B4B/07DA3C+E33D+248A+2D", "9713-1BB12D03C5*4C4E476/4AA72A3C0C/4B09EA0BE8/48852"};
    for (PlanKind kind : allKinds()) {
        ql::engine::store::PlanSettings panel;
        // Formulas are assigned by kind number modulo 5. Each kind runs with its own default
        // periods, code count and position.
        panel.formula = formulas[static_cast<int>(kind) % 5];
        panel.periods = kindInfo(kind).defaultPeriods;
        panel.codeCount = kindInfo(kind).defaultCodeCount;
        panel.position = kindInfo(kind).defaultPosition;
        const PlanRun literal = runPlan(t, kind, start, panel, EvaluatorKind::Literal);
        const PlanRun fast = runPlan(t, kind, start, panel, EvaluatorKind::Fast);
        EXPECT_EQ(literal.text, fast.text) << u(kindInfo(kind).name);
        EXPECT_EQ(literal.hits + literal.misses, fast.hits + fast.misses);
        EXPECT_EQ(literal.cells.size(), 351u);
    }
}

TEST(PlanWalk, RepeatedLetterDigitsGiveTheSameCodesAsComputedAfresh)
{
    // Off the fast path, codes are reused for draws with the same digits at the letters a
    // formula reads; draws that are short or hold letters are computed each time. The fast
    // path computes every draw, so both runs must agree.
    DrawTable t;
    const char *results[] = {"12345", "1234", "12945", "B2345", "12", "b9345", "17345", "12345", "", "1x3y5", "12345"};
    // Issues are consecutive numbers in table order, oldest first. issueAt(9) is therefore the
    // second row, and ten draws are walked.
    long long issue = 20150101001;
    for (const char *r : results)
        t.addNewest(std::to_string(issue++), r);
    // Lower-case letters count as draw letters, so these formulas mix cases and place letters next
    // to digits.
    const char *formulas[] = {"A*7-C", "Ab+Ea", "B/E+A3", "E-D*C"};
    for (const char *f : formulas) {
        ql::engine::store::PlanSettings panel;
        panel.formula = f;
        panel.periods = "1";
        panel.codeCount = "5";
        panel.position = kindInfo(PlanKind::Position).defaultPosition;
        const PlanRun literal = runPlan(t, PlanKind::Position, t.issueAt(9), panel, EvaluatorKind::Literal);
        const PlanRun fast = runPlan(t, PlanKind::Position, t.issueAt(9), panel, EvaluatorKind::Fast);
        // Reused and freshly computed codes must give the same report and the same plan text in
        // every cell.
        EXPECT_EQ(literal.text, fast.text) << f;
        ASSERT_EQ(literal.cells.size(), fast.cells.size()) << f;
        for (std::size_t i = 0; i < literal.cells.size(); ++i)
            EXPECT_EQ(literal.cells[i].planText, fast.cells[i].planText) << f << ' ' << i;
    }
}
