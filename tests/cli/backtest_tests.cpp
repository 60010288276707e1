#include "clirun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

// A draw file in the temporary directory, removed with the object.
struct DrawFile {
    std::string path;
    explicit DrawFile(const std::string &content)
        : path(
            (std::filesystem::temp_directory_path() / ("ql-backtest-" + std::to_string(::getpid()) + ".txt")).string())
    {
        std::ofstream(path) << content;
    }
    ~DrawFile() { std::filesystem::remove(path); }
};

const char *const kWorked = "20150101041 12345\n20150101042 48806\n20150101043 70318\n"
                            "20150101044 21569\n20150101045 35142\n20150101046 90817\n";

std::vector<std::string> args(const std::string &draws, std::vector<std::string> extra)
{
    std::vector<std::string> a = {"backtest", "--draws", draws};
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
}

std::vector<std::string> fieldsOf(const std::string &line)
{
    std::vector<std::string> fields(1);
    for (char c : line) {
        if (c == '\t')
            fields.emplace_back();
        else if (c != '\n')
            fields.back() += c;
    }
    return fields;
}

} // namespace

TEST(CliBacktest, WorkedBackTestOnBothEvaluators)
{
    DrawFile file(kWorked);
    for (const char *evaluator : {"literal", "fast"}) {
        auto r = runCli(args(file.path,
                            {"--kind", "定位计划", "--start", "20150101042", "--periods", "3", "--codes", "5",
                                "--positions", "00001", "--evaluator", evaluator}),
            "BC-26EE\n1+\r\n");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // "1+" fails to evaluate: every plan is the fill's 56789 (个 6, 8 and 9 hit, 2 and 7 close
        // the fourth window), so it gets no rate but the reason.
        EXPECT_EQ(r.out, "BC-26EE\t2\t1\t66.67\t34567\t1\n1+\t4\t0\t\t56789\t1\t公式无法计算，计划不随开奖变化\n")
            << evaluator;
    }
}

// Broken formulas get no rate and no chance figures, only the reason; so does every formula
// under settings whose plans hold every digit. --help says so.
TEST(CliBacktest, MeaninglessFiguresGetAReasonInsteadOfARate)
{
    DrawFile file(kWorked);
    const std::vector<std::string> worked
        = {"--kind", "定位计划", "--start", "20150101042", "--periods", "3", "--positions", "00001", "--honest"};
    auto withCodes = [&](const char *codes) {
        std::vector<std::string> a = worked;
        a.insert(a.end(), {"--codes", codes});
        return args(file.path, a);
    };
    auto r = runCli(withCodes("5"), "A+\n+\nZZ\nBC-26EE\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    for (const char *broken : {"A+", "+", "ZZ"}) {
        ASSERT_TRUE(std::getline(lines, line));
        const auto f = fieldsOf(line);
        ASSERT_EQ(f.size(), 11u) << line;
        EXPECT_EQ(f[0], broken);
        EXPECT_EQ(f[3], "") << line;
        for (std::size_t i = 6; i < 10; ++i)
            EXPECT_EQ(f[i], "") << line;
        EXPECT_EQ(f[10], "公式无法计算，计划不随开奖变化");
    }
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(fieldsOf(line).size(), 10u) << line;
    EXPECT_EQ(fieldsOf(line)[3], "66.67");

    r = runCli(withCodes("10"), "BC-26EE\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(fieldsOf(r.out).size(), 11u) << r.out;
    EXPECT_EQ(fieldsOf(r.out)[3], "");
    EXPECT_EQ(fieldsOf(r.out)[10], "计划包含全部号码，必中，准确率无意义");

    const std::string help = runCli({"backtest", "--help"}).out;
    EXPECT_NE(help.find("计划包含全部号码，必中，准确率无意义"), std::string::npos);
    EXPECT_NE(help.find("公式无法计算，计划不随开奖变化"), std::string::npos);
}

TEST(CliBacktest, NoDecidedPlanLeavesTheRateEmpty)
{
    DrawFile file(kWorked);
    // Start on the newest draw with 3 periods: 千 0 is even, not 单, so its window stays open.
    auto r = runCli(
        args(file.path,
            {"--kind", "单双计划", "--start", "20150101046", "--periods", "3", "--codes", "5", "--positions", "01000"}),
        "BC-26EE\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "BC-26EE\t0\t0\t\t单\t2\n"); // 13567 from «35142» is odd
}

TEST(CliBacktest, BadInputExitsTwoWithOneLine)
{
    DrawFile file(kWorked);
    const std::vector<std::string> good
        = {"--kind", "定位计划", "--start", "20150101042", "--periods", "3", "--codes", "5", "--positions", "00001"};
    auto with = [&](const std::string &option, const std::string &value) {
        std::vector<std::string> a = good;
        for (std::size_t i = 0; i + 1 < a.size(); i += 2)
            if (a[i] == option)
                a[i + 1] = value;
        return a;
    };
    for (const auto &a : {with("--kind", "七星计划"), with("--positions", "0001"), with("--positions", "00002"),
             with("--periods", "x"), with("--codes", "2.5")}) {
        auto r = runCli(args(file.path, a), "BC-26EE\n");
        EXPECT_EQ(r.exitCode, 2) << a[1] << ' ' << a[9];
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    // A formula longer than any panel takes stops the run at its line.
    auto tooLong = runCli(args(file.path, good), "BC-26EE\n" + std::string(16385, '(') + "\n");
    EXPECT_EQ(tooLong.exitCode, 2);
    EXPECT_EQ(tooLong.err, "qingluan-cli backtest: line 2: formula longer than 16384 bytes\n");
    EXPECT_EQ(std::count(tooLong.out.begin(), tooLong.out.end(), '\n'), 1) << tooLong.out;
    EXPECT_EQ(runCli(args("/nonexistent/draws.txt", good), "").exitCode, 2);
    EXPECT_EQ(runCli(args(file.path, {"--kind", "定位计划"}), "").exitCode, 2);
    EXPECT_EQ(runCli({"backtest", "--help"}).exitCode, 0);
}

TEST(CliBacktest, HonestColumns)
{
    const std::vector<std::string> worked
        = {"--kind", "定位计划", "--start", "20150101042", "--periods", "3", "--codes", "5", "--positions", "00001"};
    {
        DrawFile file(kWorked);
        std::vector<std::string> a = worked;
        a.push_back("--honest");
        auto r = runCli(args(file.path, a), "BC-26EE\n5\n");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // Too short a history for an earlier window. Plans of five digits are verified within
        // three periods by luck with 87.5%: two of three or better with 0.957031…, four of four
        // with 0.875⁴.
        EXPECT_EQ(r.out,
            "BC-26EE\t2\t1\t66.67\t34567\t1\t\t\t87.5\t0.957031\n"
            "5\t4\t0\t100\t56789\t1\t\t\t87.5\t0.586182\n");
    }
    // Six draws more before them: the earlier window is the back-test of the draws 037 … 041
    // from 037, as a back-test on that history alone gives it.
    const std::string older = "20150101035 55555\n20150101036 90817\n20150101037 21569\n20150101038 12345\n"
                              "20150101039 70318\n20150101040 48806\n";
    DrawFile longer(older + kWorked);
    std::vector<std::string> a = worked;
    a.push_back("--honest");
    auto r = runCli(args(longer.path, a), "BC-26EE\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto fields = fieldsOf(r.out);
    ASSERT_EQ(fields.size(), 10u) << r.out;

    DrawFile before(older + "20150101041 12345\n");
    auto e = runCli(
        args(before.path,
            {"--kind", "定位计划", "--start", "20150101037", "--periods", "3", "--codes", "5", "--positions", "00001"}),
        "BC-26EE\n");
    ASSERT_EQ(e.exitCode, 0) << e.err;
    const auto earlier = fieldsOf(e.out);
    EXPECT_EQ(fields[6], earlier[1]);
    EXPECT_EQ(fields[7], earlier[2]);
    EXPECT_EQ(fields[8], "87.5");
}
