/*
 * Runs the plan subcommand on the cqssc history file and checks five things: the exact report text
 * and cell table, defaults taken from the stored plan kinds, agreement between the fast and
 * literal evaluators, refusals of bad arguments, and the --stats line. planArgs puts the
 * subcommand and the draws file first, so each test gives only the options it is about. The report
 * lines end in \r\n, while the --cells table and the stats line end in \n.
 */
#include "clirun.h"

#include <gtest/gtest.h>

namespace {

// The extra options go after the fixed prefix, in the order given.
std::vector<std::string> planArgs(std::vector<std::string> extra)
{
    std::vector<std::string> a = {"plan", "--draws", dataPath("draws/cqssc-history.txt")};
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
}

} // namespace

TEST(CliPlan, ReportAndCellsOfTheLastDraws)
{
    // The newest six draws: 032 06799, 033 14174, 034 19587, 035 18215, 036 42793, 037 27013.
    auto r = runCli(planArgs({"--last", "6", "--kind", "定位计划", "--start", "20150215033", "--formula", "01234",
        "--periods", "2", "--cells"}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Each cell checks the last digit of a draw against 01234. 034's 19587 ends in 7, so it is ×;
    // 036's 42793 ends in 3, so it is √. The cells list issues newest first. The report's 75% is 3
    // hits out of the 4 decided plans; the 未开 plan is not counted.
    EXPECT_EQ(r.out,
        "033-034|青鸾个位【01234】033期 [14174] 对√ [1]\r\n"
        "034-035|青鸾个位【01234】035期 [18215] 错Ｘ [2]\r\n"
        "036-037|青鸾个位【01234】036期 [42793] 对√ [1]\r\n"
        "037-038|青鸾个位【01234】037期 [27013] 对√ [1]\r\n"
        "038-039|青鸾个位【01234】未开 [1] \r\n"
        "\r\n"
        "第[037]开【27013】 计划期数：5 次数：5 准确率：75%\r\n"
        "\r\n"
        "青鸾计划通\n"
        "--\n"
        "20150215037\t01234\t√\n"
        "20150215036\t01234\t√\n"
        "20150215035\t01234\t×\n"
        "20150215034\t01234\t×\n"
        "20150215033\t01234\t√\n");
    // No --stats was given, so nothing may reach stderr.
    EXPECT_TRUE(r.err.empty());
}

TEST(CliPlan, DefaultsComeFromTheDefaultStore)
{
    // 后三和尾 with its stored formula (7 codes, 3 periods) and the fixed 百十个 boxes.
    auto r = runCli(planArgs({"--last", "6", "--kind", "后三和尾", "--start", "20150215034", "--mask", "10000"}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Without --cells the output ends at 青鸾计划通 with no newline. The two decided plans both hit,
    // which gives 100%.
    EXPECT_EQ(r.out,
        "034-036|青鸾时时彩后三和尾【1245679】036期 [42793] 对√ [3]\r\n"
        "037-039|青鸾时时彩后三和尾【1245679】037期 [27013] 对√ [1]\r\n"
        "038-040|青鸾时时彩后三和尾【1245679】未开 [1] \r\n"
        "\r\n"
        "第[037]开【27013】 计划期数：4 次数：3 准确率：100%\r\n"
        "\r\n"
        "青鸾计划通");

    // Every option typed over the defaults, the start given as a selector.
    auto typed = runCli(planArgs({"--kind", "二星杀胆", "--start", "最近20期", "--position", "前二", "--signature", "S",
        "--left", "<", "--right", ">", "--hit", "Y", "--miss", "N", "--running", "R", "--note", "end", "--codes", "2",
        "--periods", "1"}));
    ASSERT_EQ(typed.exitCode, 0) << typed.err;
    // rfind with position 0 tests for a prefix. The typed --signature and --left markers must
    // begin the first line.
    EXPECT_EQ(typed.out.rfind("017-017|S前二杀<", 0), 0u) << typed.out;
    EXPECT_NE(typed.out.find(">R [1] \r\n\r\n第[037]开【27013】 计划期数：20 次数：21 准确率："), std::string::npos);
    // The last 5 bytes are \r\n plus the 3-byte --note, which takes the place of the default
    // trailer.
    EXPECT_EQ(typed.out.substr(typed.out.size() - 5), "\r\nend");
}

TEST(CliPlan, EvaluatorsAgreeOverTheWholeHistory)
{
    // For each kind, the whole history from 20141029020 must give byte-identical cell output under
    // the default and the literal evaluator.
    for (const char *kind : {"定位计划", "三星计划", "五星毒胆", "任选计划", "单双计划", "大小计划"}) {
        auto fast = runCli(planArgs({"--kind", kind, "--start", "20141029020", "--cells"}));
        auto literal
            = runCli(planArgs({"--kind", kind, "--start", "20141029020", "--cells", "--evaluator", "literal"}));
        ASSERT_EQ(fast.exitCode, 0) << fast.err;
        EXPECT_EQ(fast.out, literal.out) << kind;
    }
}

TEST(CliPlan, RefusalsAndBadArguments)
{
    // Ten draws hold no 最近20期 start, so plan gives the program's own refusal on stderr and nothing
    // on stdout.
    auto tooFew = runCli(planArgs({"--last", "10", "--kind", "定位计划", "--start", "最近20期"}));
    EXPECT_EQ(tooFew.exitCode, 2);
    EXPECT_EQ(tooFew.err, "请选择要开始计划的期号！\n");
    EXPECT_TRUE(tooFew.out.empty());

    // A mask of all zeros selects no position to plan on.
    auto none = runCli(planArgs({"--kind", "单双计划", "--start", "最近20期", "--mask", "00000"}));
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_EQ(none.err, "请选择一个号码位置进行投注计划！\n");

    // Only exit 2 and a non-empty stderr are checked here, not the wording. The lists cover an
    // unknown kind, a missing --start, masks and positions this kind rejects, an unknown
    // evaluator, a non-BMP signature and a stray argument.
    const std::vector<std::vector<std::string>> bad = {
        {"--kind", "定位", "--start", "最近20期"},
        {"--kind", "定位计划"},
        {"--kind", "定位计划", "--start", "最近20期", "--mask", "00001"},
        {"--kind", "任选计划", "--start", "最近20期", "--position", "个位"},
        {"--kind", "任选计划", "--start", "最近20期", "--mask", "0010"},
        {"--kind", "任选计划", "--start", "最近20期", "--mask", "00a01"},
        {"--kind", "定位计划", "--start", "最近20期", "--evaluator", "slow"},
        {"--kind", "定位计划", "--start", "最近20期", "--signature", "😀"},
        {"--kind", "定位计划", "--start", "最近20期", "extra"},
    };
    for (const auto &args : bad) {
        auto r = runCli(planArgs(args));
        EXPECT_EQ(r.exitCode, 2) << args[1];
        EXPECT_FALSE(r.err.empty());
    }
    EXPECT_EQ(runCli({"plan", "--draws", "/nonexistent/draws.txt", "--kind", "定位计划", "--start", "x"}).exitCode, 2);
    EXPECT_EQ(runCli({"plan", "--help"}).exitCode, 0);

    // The longest formula runs; one byte more is refused at once rather than evaluated.
    const std::string longest(16384, '(');
    EXPECT_EQ(runCli(planArgs({"--kind", "定位计划", "--start", "最近20期", "--formula", longest})).exitCode, 0);
    auto tooLong = runCli(planArgs({"--kind", "定位计划", "--start", "最近20期", "--formula", longest + "("}));
    EXPECT_EQ(tooLong.exitCode, 2);
    EXPECT_EQ(tooLong.err, "qingluan-cli plan: --formula: formula longer than 16384 bytes\n");
    EXPECT_TRUE(tooLong.out.empty());
}

TEST(CliPlan, StatisticsOnRequest)
{
    auto r = runCli(planArgs({"--last", "6", "--kind", "定位计划", "--start", "20150215033", "--formula", "01234",
        "--periods", "2", "--stats"}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // --stats writes one line to stderr. Here the 75% of this run equals the chance baseline,
    // because formula 01234 does not depend on the draws.
    EXPECT_EQ(r.err,
        "公式中没有A–E，计划不随开奖变化；随机基准：同形计划纯凭运气的准确率 75%，本次 75%；最长连错 1 次，当前连对 2 "
        "次\n");
}
