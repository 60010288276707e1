/*
 * Runs the search subcommand on the last 361 cqssc draws, with a 定位计划 starting at 最近100期 over 4
 * periods and 4 codes on the ones position. Matching rows go to stdout and one statistics line to
 * stderr. The tests check the row formats, the minimum accuracy, that seeded single-thread runs
 * repeat exactly under both evaluators, that --seconds ends a search that finds nothing, and that
 * bad arguments exit 2 with exactly one line.
 */
#include "clirun.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

namespace {

std::vector<std::string> searchArgs(std::vector<std::string> extra)
{
    // The extra options are appended after these defaults. SecondsEndASearchThatListsNothing
    // repeats --last and --start and expects its own later values to take effect.
    std::vector<std::string> a = {"search", "--draws", dataPath("draws/cqssc-history.txt"), "--last", "361", "--kind",
        "定位计划", "--start", "最近100期", "--periods", "4", "--codes", "4", "--positions", "00001"};
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
}

// The fields are separated by two spaces, and seconds may have decimals.
const std::regex kStats("candidates [0-9]+  seconds [0-9.]+  per-second [0-9]+  threads [0-9]+\n");

} // namespace

TEST(CliSearch, WantedRowsThenStatistics)
{
    auto r = runCli(searchArgs({"--limit", "90", "--want", "7", "--threads", "2"}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto rows = outputLines(r.out);
    ASSERT_EQ(rows.size(), 7u);
    // Each row holds a formula made of digits, A–E and operators, then an accuracy, a 4-digit plan
    // (one digit per --codes 4) and a whole number.
    const std::regex row("[0-9A-E+*/-]+\t[0-9.]+\t[0-9]{4}\t[0-9]+");
    for (const auto &line : rows) {
        EXPECT_TRUE(std::regex_match(line, row)) << line;
        // The text after the first tab is the accuracy, which must reach the --limit of 90.
        EXPECT_GE(std::stod(line.substr(line.find('\t') + 1)), 90.0) << line;
    }
    EXPECT_TRUE(std::regex_match(r.err, kStats)) << r.err;
    EXPECT_NE(r.err.find("threads 2"), std::string::npos);
}

TEST(CliSearch, HonestRowsAndExpectedByChance)
{
    auto r = runCli(searchArgs({"--limit", "90", "--want", "5", "--threads", "1", "--seed", "3", "--honest"}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto rows = outputLines(r.out);
    ASSERT_EQ(rows.size(), 5u);
    // 361 draws hold an earlier window of 100; every listed row decided plans.
    const std::regex row("[0-9A-E+*/-]+\t[0-9.]+\t[0-9]{4}\t[0-9]+\t[0-9]+\t[0-9]+\t[0-9.]+\t[0-9.e-]+");
    for (const auto &line : rows)
        EXPECT_TRUE(std::regex_match(line, row)) << line;
    EXPECT_TRUE(std::regex_match(r.err,
        std::regex(
            "candidates [0-9]+  seconds [0-9.]+  per-second [0-9]+  threads 1  expected-by-chance [0-9.e+-]+\n")))
        << r.err;

    auto help = runCli({"search", "--help"});
    EXPECT_NE(help.out.find("--honest"), std::string::npos);
    EXPECT_NE(help.out.find("expected-by-chance"), std::string::npos);
    EXPECT_NE(runCli({"backtest", "--help"}).out.find("EARLIER_HITS"), std::string::npos);
}

TEST(CliSearch, SeededSingleThreadRunsRepeatOnBothEvaluators)
{
    // With the same seed on one thread, a second run and a literal-evaluator run must print
    // exactly the same rows.
    auto fast = runCli(searchArgs({"--limit", "92", "--want", "5", "--threads", "1", "--seed", "9"}));
    auto again = runCli(searchArgs({"--limit", "92", "--want", "5", "--threads", "1", "--seed", "9"}));
    auto literal = runCli(
        searchArgs({"--limit", "92", "--want", "5", "--threads", "1", "--seed", "9", "--evaluator", "literal"}));
    ASSERT_EQ(fast.exitCode, 0) << fast.err;
    EXPECT_EQ(outputLines(fast.out).size(), 5u);
    EXPECT_EQ(again.out, fast.out);
    EXPECT_EQ(literal.out, fast.out);
}

TEST(CliSearch, SecondsEndASearchThatListsNothing)
{
    // 最近40期 of 30 draws is no issue at all. (A limit above 100, which would list nothing too,
    // is refused: see the hostile input tests.)
    for (const auto &extra : {std::vector<std::string> {
             "--limit", "0", "--want", "3", "--seconds", "0.3", "--last", "30", "--start", "最近40期"}}) {
        auto r = runCli(searchArgs(extra));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_TRUE(std::regex_match(r.err, kStats)) << r.err;
    }
}

TEST(CliSearch, BadInputExitsTwoWithOneLine)
{
    // Each set breaks one rule: a limit that is not a number, want 0, threads 0, a negative seed,
    // seconds 0, an unknown evaluator, no --limit, or a start past the file with no --seconds.
    const std::vector<std::vector<std::string>> bad = {
        {"--limit", "abc", "--want", "3"},
        {"--limit", "90", "--want", "0"},
        {"--limit", "90", "--want", "3", "--threads", "0"},
        {"--limit", "90", "--want", "3", "--seed", "-1"},
        {"--limit", "90", "--want", "3", "--seconds", "0"},
        {"--limit", "90", "--want", "3", "--evaluator", "quick"},
        {"--want", "3"},
        // Never a row and no time limit: it would never end.
        {"--limit", "90", "--want", "3", "--start", "20990101001"},
    };
    for (const auto &extra : bad) {
        auto r = runCli(searchArgs(extra));
        EXPECT_EQ(r.exitCode, 2) << extra[1];
        // Every refusal is exactly one line on stderr.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

// Plans that hold every digit list every formula at 100: the search refuses them with the
// panel's reason.
TEST(CliSearch, PlansThatCannotMissAreRefused)
{
    // --codes 10 puts all ten digits in every plan, so every formula would score 100.
    const std::vector<std::string> a
        = {"search", "--draws", dataPath("draws/cqssc-history.txt"), "--last", "361", "--kind", "定位计划", "--start",
            "最近100期", "--periods", "4", "--codes", "10", "--positions", "00001", "--limit", "90", "--want", "3"};
    auto r = runCli(a);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "计划包含全部号码，必中，准确率无意义\n");
    EXPECT_EQ(r.out, "");
}
