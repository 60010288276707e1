/*
 * Feeds timestamp lines to the schedule subcommand and checks the next draw time it prints for
 * each line, for the cq and jx lotteries. A line may also carry an issue after a tab, and then the
 * answer is the next check after that issue. Whole hours are printed without minutes, and midnight
 * as the date alone. Blank lines stay blank. Malformed input, impossible dates and times past year
 * 9999 end with exit 2.
 */
#include "clirun.h"

#include <gtest/gtest.h>

TEST(CliSchedule, NextDrawTimePerLine)
{
    // Traced: 09:59:59 gives 10时, 10:00:00 gives 10:10, 22:05:00 gives 22:05, 22:05:01 gives
    // 22:10, and 23:56 gives the next day's date. A line ending in \r\n and a line in the Chinese
    // form are both accepted.
    auto cq = runCli({"schedule", "--lottery", "cq"},
        "20151010095959\n20151010100000\n20151010220500\r\n"
        "20151010220501\n20151010235600\n\n20151010030000\n"
        "2015年10月10日10时20分\n");
    EXPECT_EQ(cq.exitCode, 0) << cq.err;
    EXPECT_EQ(cq.out,
        "2015年10月10日10时\n2015年10月10日10时10分\n2015年10月10日22时5分\n"
        "2015年10月10日22时10分\n2015年10月11日\n\n2015年10月10日10时\n"
        "2015年10月10日10时30分\n");
    auto jx = runCli({"schedule", "--lottery=jx"}, "20151010085959\n20151010225959\n20151010230000\n");
    EXPECT_EQ(jx.exitCode, 0) << jx.err;
    // For jx, 08:59:59 gives 9:10, 22:59:59 gives 23时, and 23:00:00 moves to 9:10 on the next day.
    EXPECT_EQ(jx.out, "2015年10月10日9时10分\n2015年10月10日23时\n2015年10月11日9时10分\n");
}

TEST(CliSchedule, NextCheckAfterTheNewestIssue)
{
    // 022 found late at 01:55:30 still leads to a check for 023; after 023 comes 10:00.
    auto cq = runCli({"schedule", "--lottery", "cq"}, "20151010015530\t20151010022\n20151010015530\t20151010023\n");
    EXPECT_EQ(cq.exitCode, 0) << cq.err;
    EXPECT_EQ(cq.out, "2015年10月10日1时55分\n2015年10月10日10时\n");
    auto bad = runCli({"schedule", "--lottery", "jx"}, "20151010015530\t20151010085\n");
    EXPECT_EQ(bad.exitCode, 2);
    // An issue the jx schedule does not hold is refused with its line number.
    EXPECT_NE(bad.err.find("line 1: not an issue"), std::string::npos) << bad.err;
}

TEST(CliSchedule, RefusesBadInput)
{
    auto bad = runCli({"schedule", "--lottery", "cq"}, "20151010095959\n2015.10.10 09:59\n");
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("line 2"), std::string::npos) << bad.err;
    EXPECT_EQ(runCli({"schedule", "--lottery", "cq"}, "20151332000000\n").exitCode, 2); // no such date
    // The last draw the reader can name is the last answer; the one after it would be year 10000.
    auto last = runCli({"schedule", "--lottery", "cq"}, "99991231235000\n99991231235959\n");
    EXPECT_EQ(last.exitCode, 2);
    EXPECT_EQ(last.out, "9999年12月31日23时55分\n");
    EXPECT_NE(last.err.find("line 2: the next draw after \"99991231235959\""), std::string::npos) << last.err;
    // The whole stderr must be one line: its only newline is the last byte.
    EXPECT_EQ(last.err.find('\n'), last.err.size() - 1) << last.err;
    EXPECT_EQ(runCli({"schedule"}, "20151010095959\n").exitCode, 2);
    EXPECT_EQ(runCli({"schedule", "--lottery", "sh"}, "20151010095959\n").exitCode, 2);
    auto help = runCli({"schedule", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("usage"), std::string::npos);
}
