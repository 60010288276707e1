/*
 * Checks that derive prints four tab-separated fields per input line, and that it refuses
 * arguments and non-GBK input.
 */
#include "clirun.h"

#include <gtest/gtest.h>

TEST(CliDerive, DerivedColumnsPerLine)
{
    auto r = runCli({"derive"}, "12345\n12333\r\n12334\n90010\n1a\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The sum and spread come from the last three digits: 12345 gives 3+4+5=12 and 5-3=2.
    EXPECT_EQ(r.out, "单\t组六\t12\t2\n单\t豹子\t9\t0\n双\t组三\t10\t1\n双\t组三\t1\t1\n双\t豹子\t0\t0\n");
}

TEST(CliDerive, RefusesArgumentsAndNonGbkInput)
{
    EXPECT_EQ(runCli({"derive", "x"}).exitCode, 2);
    auto r = runCli({"derive"}, "😀\n");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("line 1"), std::string::npos);
    EXPECT_EQ(runCli({"nosuch"}).exitCode, 2);
    auto h = runCli({"derive", "--help"});
    EXPECT_EQ(h.exitCode, 0);
    EXPECT_NE(h.out.find("usage"), std::string::npos);
}
