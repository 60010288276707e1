/*
 * Runs the chart, hotcold and shrink subcommands on the six newest draws of a fixture history and
 * checks exit codes and exact output. Chart output is one drawing operation per line, hotcold
 * prints counts per digit and position, and shrink prints the remaining numbers and a summary. Bad
 * or missing options must exit with 2.
 */
#include "clirun.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// The newest six draws: 032 06799, 033 14174, 034 19587, 035 18215, 036 42793, 037 27013.
std::vector<std::string> withSixDraws(std::vector<std::string> a)
{
    // Inserted right after the subcommand name: {"chart","--type","0"} becomes
    // {"chart","--draws",PATH,"--last","6","--type","0"}.
    a.insert(a.begin() + 1, {"--draws", dataPath("draws/cqssc-history.txt"), "--last", "6"});
    return a;
}

} // namespace

TEST(CliChart, UnitsChartOfAShortHistory)
{
    auto r = runCli(withSixDraws({"chart", "--type", "0"}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto ops = outputLines(r.out);
    // clear, the grid, 55 lines with the six real digits written, three texts and the footer.
    ASSERT_EQ(ops.size(), 1u + 3 + 55 + 6 + 4);
    EXPECT_EQ(ops[0], "clear");
    EXPECT_EQ(ops[1], "line 0 260 344 260 00FFFF");
    EXPECT_EQ(ops[3], "line 0 60 344 60 00FFFF");
    // Points 1 to 49 have no draw: value 0 at y = 250, no digit; the start point is at 260.
    EXPECT_EQ(ops[4], "line 0 260 6 250 FF0000");
    // Points sit 6 apart, so point 50 is at x 300 and point 55 at x 330; y is 250 less 20 per
    // digit, so 9 gives 70 and 3 gives 190.
    EXPECT_EQ(ops[53], "line 294 250 300 70 FF0000"); // point 50: 06799
    EXPECT_EQ(ops[54], "text 300 70 FFFF00 9");
    EXPECT_EQ(ops[63], "line 324 190 330 190 FF0000"); // point 55: 27013
    EXPECT_EQ(ops[64], "text 330 190 FFFF00 3");
    EXPECT_EQ(ops[65], "text 6 10 00FF00 当前走势：个位走势  最新期号：20150215037 开奖号：27013");
    // Only the six draws held are counted and named.
    EXPECT_EQ(ops[66], "text 6 280 00FF00 统计期数：6  范围：20150215032 - 20150215037");
    // The units of the six draws are 9, 4, 7, 5, 3, 3: 9, 7 and 5 are big while 4, 3 and 3 are
    // small, and all but 4 are odd.
    EXPECT_EQ(ops[67], "text 6 300 00FF00 大：3  小：3  单：5  双：1    最后开奖号码：3");
    EXPECT_EQ(ops[68], "text 6 30 FFFFFF 青鸾计划通  走势仅供参考");
}

TEST(CliChart, SliderPositionAndRefusals)
{
    // One step back: the newest point is 036 (42793), the header still names 037.
    auto r = runCli(withSixDraws({"chart", "--type", "4", "--position", "5"}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto ops = outputLines(r.out);
    EXPECT_EQ(ops[ops.size() - 4], "text 6 10 00FF00 当前走势：五星走势  最新期号：20150215037 开奖号：27013");
    EXPECT_EQ(ops[ops.size() - 3], "text 6 280 00FF00 统计期数：5  范围：20150215032 - 20150215036");
    EXPECT_NE(ops[ops.size() - 2].find("最后开奖号码：42793"), std::string::npos);

    // A type past 4, a non-number, a position past six or below zero, no --draws and an unreadable
    // file each exit 2 with an error and no output.
    for (const auto &bad : {withSixDraws({"chart", "--type", "5"}), withSixDraws({"chart", "--type", "x"}),
             withSixDraws({"chart", "--type", "1", "--position", "7"}),
             withSixDraws({"chart", "--type", "1", "--position", "-1"}),
             std::vector<std::string> {"chart", "--type", "1"},
             std::vector<std::string> {"chart", "--type", "1", "--draws", "/nonexistent/draws.txt"}}) {
        auto refused = runCli(bad);
        EXPECT_EQ(refused.exitCode, 2) << bad.back();
        EXPECT_FALSE(refused.err.empty());
        EXPECT_TRUE(refused.out.empty());
    }
}

TEST(CliHotCold, CountsOverTheRecentDraws)
{
    auto r = runCli(withSixDraws({"hotcold", "--recent", "5"}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The header gives draws held, then draws counted. Each following row gives a digit and its
    // count in each of the five positions: digit 1 counts 3 in the first column, from 14174, 19587
    // and 18215.
    EXPECT_EQ(r.out,
        "6\t5\n"
        "0\t0\t0\t1\t0\t0\n"
        "1\t3\t0\t1\t2\t0\n"
        "2\t1\t1\t1\t0\t0\n"
        "3\t0\t0\t0\t0\t2\n"
        "4\t1\t1\t0\t0\t1\n"
        "5\t0\t0\t1\t0\t1\n"
        "6\t0\t0\t0\t0\t0\n"
        "7\t0\t1\t1\t1\t1\n"
        "8\t0\t1\t0\t1\t0\n"
        "9\t0\t1\t0\t1\t0\n");

    // "100期" over six draws counts all six; "不过滤" none.
    EXPECT_EQ(outputLines(runCli(withSixDraws({"hotcold", "--recent", "100期"})).out)[0], "6\t6");
    auto none = runCli(withSixDraws({"hotcold", "--recent", "不过滤"}));
    EXPECT_EQ(outputLines(none.out)[0], "6\t0");
    EXPECT_EQ(outputLines(none.out)[8], "7\t0\t0\t0\t0\t0");
    EXPECT_EQ(runCli(withSixDraws({"hotcold"})).exitCode, 2);
}

TEST(CliShrink, BoxTextByteForByte)
{
    // 后二 from tens 1, 9 and units 7, 9, 3, 5, less 99, 74, 87, 15, 93, 13; 百位 plays no part.
    auto r = runCli(withSixDraws(
        {"shrink", "--recent", "所有记录", "--mode", "后二", "--hundreds", "", "--tens", "19", "--units", "7935"}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "17 19 95 97 \r\n\r\n总过滤期数：6，当前过滤后号码数：4");

    auto all = runCli(withSixDraws({"shrink", "--recent", "不过滤", "--mode", "后三"}));
    ASSERT_EQ(all.exitCode, 0) << all.err;
    EXPECT_EQ(all.out.substr(0, 12), "000 001 002 ");
    // A thousand numbers of four bytes each fill 4000 bytes, so offset 3996 is the start of "999
    // ".
    EXPECT_EQ(all.out.substr(3996), "999 \r\n\r\n总过滤期数：0，当前过滤后号码数：1000");

    auto emptied = runCli(withSixDraws({"shrink", "--recent", "50", "--mode", "后三", "--units", ""}));
    // An empty units list leaves no candidate.
    EXPECT_EQ(emptied.out, "\r\n\r\n总过滤期数：6，当前过滤后号码数：0");

    // 前三 is refused, as is shrink without --recent.
    EXPECT_EQ(runCli(withSixDraws({"shrink", "--recent", "50", "--mode", "前三"})).exitCode, 2);
    EXPECT_EQ(runCli(withSixDraws({"shrink", "--mode", "后三"})).exitCode, 2);
}
