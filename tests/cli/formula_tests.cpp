/*
 * Checks the eval, codes and span subcommands under every evaluator choice; each reads one
 * tab-separated record per stdin line and writes one result line. A malformed line ends the run
 * with exit 2, after the lines before it were printed.
 */
#include "clirun.h"

#include <gtest/gtest.h>

namespace {

// The choices are no option, the two-word form and the = form, and all must give the same output.
const std::vector<std::vector<std::string>> kEvaluatorChoices = {{}, {"--evaluator", "fast"}, {"--evaluator=literal"}};

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string> &extra)
{
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

} // namespace

TEST(CliFormula, EvalPrintsOneResultPerLine)
{
    // Line by line: 23-2655 is -2632, a CRLF ending is accepted, 007 keeps its zeros, !!1 and 5/0
    // give empty lines, full-width 12 reads as 12, and a product near 10^16 prints in exponent
    // form.
    const std::string in = "23-2655\n1/3*3\r\n007\n!!1\n１２+3\n\"青鸾\"$1\n5/0\n\n99999999*99999999\n";
    const std::string out = "-2632\n0.9999999999999\n007\n\n15\n青鸾1\n\n\n9.9999998e+15\n";
    for (const auto &choice : kEvaluatorChoices) {
        auto r = runCli(with({"eval"}, choice), in);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, out);
    }
}

TEST(CliFormula, CodesPerLine)
{
    // Each line is FORMULA, DRAW and COUNT, and the result holds COUNT digits: 7 gives seven and 0
    // gives an empty line, while the failing 1+ still yields 56789.
    const std::string in = "BC-26EE\t12345\t5\n"
                           "BC-26EE\t90817\t5\n"
                           "73531E89D8+41-43-97/7-80\t12345\t7\n"
                           "ABCDE*ABCDE*ABCDE*A0\t12345\t5\n"
                           "A*A\t00000\t5\n"
                           "E/D\t12340\t3\n"
                           "1+\t12345\t5\n"
                           "BC-26EE\t12345\t0\n";
    const std::string out = "35678\n34567\n1234578\n01469\n05678\n056\n56789\n\n";
    for (const auto &choice : kEvaluatorChoices) {
        auto r = runCli(with({"codes"}, choice), in);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, out);
    }
}

TEST(CliFormula, SpanPerLine)
{
    // Each line is START and PERIODS: 119 over 3 runs 119, 120, 001, so the end is 001, and 5 over
    // 4 ends at 008.
    auto r = runCli({"span"}, "119\t3\n5\t4\n121\t1\n999\t999999\n000\t001\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Past 120 the numbers wrap as many days as they hold: 999 is day 9's 039.
    EXPECT_EQ(r.out, "119\t001\n005\t008\n001\t001\n039\t077\n000\t000\n");
}

TEST(CliFormula, MalformedLinesStopWithTheirNumber)
{
    // outBefore is what the earlier good lines printed before the stop; where is a fragment the
    // error must contain.
    struct Case {
        std::string command;
        std::string input;
        std::string outBefore;
        std::string where;
    } cases[] = {
        {"codes", "BC-26EE\t12345\t5\nBC-26EE\t12345\n", "35678\n", "line 2"},
        {"codes", "BC-26EE\t12345\tfive\n", "", "line 1"},
        {"codes", "BC-26EE\t12345\t5x\n", "", "line 1"},
        {"codes", "BC-26EE\t12345\t\n", "", "line 1"},
        {"codes", "A\tB\tC\t4\n", "", "line 1"},
        {"span", "119\t3\n119\n", "119\t001\n", "line 2"},
        {"span", "1\t2\t3\n", "", "line 1"},
        {"eval", "1+1\n" + std::string(16385, '(') + "\n", "2\n", "line 2"},
        {"codes", std::string(16385, 'A') + "\t12345\t5\n", "", "line 1"},
        {"codes", "BC-26EE\t12345\t5\nBC-26EE\t\t5\n", "35678\n", "line 2: DRAW is empty"},
        // Nothing but digits in range reaches the span: no nan, no exponent, no sign, no overflow.
        {"span", "nan\tinf\n", "", "line 1: START"},
        {"span", "119\t3\nabc\t3\n", "119\t001\n", "line 2: START"},
        {"span", "1e308\t1e308\n", "", "line 1: START"},
        {"span", "1000\t1\n", "", "line 1: START"},
        {"span", "\t1\n", "", "line 1: START"},
        {"span", "119\t-99999999999\n", "", "line 1: PERIODS"},
        {"span", "119\t0\n", "", "line 1: PERIODS"},
        {"span", "119\t1000000\n", "", "line 1: PERIODS"},
        {"span", "119\t3.5\n", "", "line 1: PERIODS"},
        {"span", "119\t\xEF\xBC\x93\n", "", "line 1: PERIODS is not a whole number from 1 to 999999: \"３\""},
    };
    for (const auto &c : cases) {
        // Only the default evaluator is used here.
        auto r = runCli({c.command}, c.input);
        EXPECT_EQ(r.exitCode, 2) << c.command << ": " << c.input;
        EXPECT_EQ(r.out, c.outBefore) << c.input;
        EXPECT_NE(r.err.find(c.where), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    }
}

TEST(CliFormula, OptionsAndHelp)
{
    // Every subcommand rejects an unknown evaluator with an error naming both choices, refuses
    // positional arguments and documents --evaluator in --help.
    for (const char *command : {"eval", "codes", "span"}) {
        auto bad = runCli({command, "--evaluator", "quick"}, "1\n");
        EXPECT_EQ(bad.exitCode, 2) << command;
        EXPECT_NE(bad.err.find("literal or fast"), std::string::npos) << bad.err;
        EXPECT_EQ(runCli({command, "extra"}).exitCode, 2) << command;
        auto help = runCli({command, "--help"});
        EXPECT_EQ(help.exitCode, 0) << command;
        EXPECT_NE(help.out.find("--evaluator literal|fast"), std::string::npos) << command;
    }
}
