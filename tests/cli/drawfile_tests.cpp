/*
 * Checks that every subcommand reading a draw file gives the same one-line refusal for a malformed
 * history, naming the file, the line and the value. Also checks that bytes outside printable UTF-8
 * in paths, arguments and values are shown as \xNN escapes.
 */
#include "clirun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// A draw file in the temporary directory under a name of our choosing, removed with the object.
struct DrawFile {
    std::string path;
    // The process id keeps concurrent test runs apart, and binary mode writes the content bytes
    // unchanged.
    DrawFile(const std::string &name, const std::string &content)
        : path((std::filesystem::temp_directory_path() / ("ql-drawfile-" + std::to_string(::getpid()) + name)).string())
    {
        std::ofstream(path, std::ios::binary) << content;
    }
    ~DrawFile() { std::filesystem::remove(path); }
};

std::vector<std::vector<std::string>> commandsReading(const std::string &draws)
{
    // Issue 20991231119 is the newest line of the good history, so a clean file lets every command
    // run.
    const std::vector<std::string> search
        = {"--kind", "定位计划", "--start", "20991231119", "--periods", "3", "--codes", "5", "--positions", "00001"};
    // Backtest and search get the same plan options appended; search is pinned to seed 1 and one
    // thread.
    std::vector<std::vector<std::string>> out = {
        {"plan", "--draws", draws, "--kind", "定位计划", "--start", "20991231119"},
        {"backtest", "--draws", draws},
        {"search", "--draws", draws, "--limit", "0", "--want", "1", "--seed", "1", "--threads", "1"},
        {"hotcold", "--draws", draws, "--recent", "5"},
    };
    out[1].insert(out[1].end(), search.begin(), search.end());
    out[2].insert(out[2].end(), search.begin(), search.end());
    return out;
}

} // namespace

// Every subcommand that reads a draw file refuses one that is not a clean history, with one
// line of valid UTF-8 naming the file, the line and the value.
TEST(CliDrawFile, UncleanHistoriesAreRefused)
{
    const std::string good = "20991231118 12345\n20991231119 54321\n";
    struct Case {
        std::string content;
        std::string message; // after "FILE:"
    } cases[] = {
        {good + "20991231120 abcde\n", "3: the result of issue 20991231120 is not five digits 0-9: \"abcde\""},
        {good + "20991231120 １２３４５\n",
            "3: the result of issue 20991231120 is not five digits 0-9: \"１２３４５\""},
        {good + "20991231120 1\n", "3: the result of issue 20991231120 is not five digits 0-9: \"1\""},
        {good
                + "20991231120 12\x1B"
                  "45\n",
            "3: the result of issue 20991231120 is not five digits 0-9: \"12\\x1B45\""},
        {good + "20991231120 \xC0\xC1\xF5\xFF\xFE\n",
            "3: the result of issue 20991231120 is not five digits 0-9: \"\\xC0\\xC1\\xF5\\xFF\\xFE\""},
        {good + "20991231120 " + std::string(10 << 20, '1') + "\n",
            "3: the result of issue 20991231120 is not five digits 0-9: \"" + std::string(60, '1')
                + "…(10485760 bytes)\""},
        {good + "20991231117 12345\n",
            "3: issue 20991231117 is not after issue 20991231119 of line 2 (draws go oldest first)"},
        {good + "20991231119 12345\n", "3: issue 20991231119 repeats the issue of line 2"},
        {good + "2099123112O 12345\n", "3: not a draw line \"ISSUE RESULT\": \"2099123112O 12345\""},
    };
    // Each case gets its own file and is run through all four subcommands with one formula on
    // stdin. An over-long value is cut: the 10<<20 = 10485760-byte result shows its first 60 bytes
    // and its size.
    for (const auto &c : cases) {
        DrawFile file(".txt", c.content);
        for (const auto &args : commandsReading(file.path)) {
            auto r = runCli(args, "BC-26EE\n");
            EXPECT_EQ(r.exitCode, 2) << args[0] << ": " << c.message;
            EXPECT_EQ(r.out, "") << args[0];
            // The message starts with the subcommand, then the path and a colon, then the case's
            // line-number text.
            EXPECT_EQ(r.err, "qingluan-cli " + args[0] + ": " + file.path + ":" + c.message + "\n") << args[0];
        }
    }
    // The same lines in a clean order pass: the refusal is about the file, not the subcommand.
    DrawFile clean(".txt", good + "20991231120 00000\n");
    for (const auto &args : commandsReading(clean.path)) {
        auto r = runCli(args, "BC-26EE\n");
        EXPECT_EQ(r.exitCode, 0) << args[0] << ": " << r.err;
    }
}

TEST(CliDrawFile, FileNamesAndArgumentsAreShownEscaped)
{
    // The name's last 6 bytes are \xFF, a newline and ".txt"; shownPath swaps them for their
    // escaped form and keeps the leading "-".
    DrawFile file("-\xFF\n.txt", "20991231120 abcde\n");
    const std::string shownPath = file.path.substr(0, file.path.size() - 6) + "\\xFF\\x0A.txt";
    auto r = runCli({"plan", "--draws", file.path, "--kind", "定位计划", "--start", "20991231120"});
    EXPECT_EQ(r.exitCode, 2);
    // rfind at position 0 tests that the error starts with the prefix; the next check demands a
    // single trailing newline.
    EXPECT_EQ(r.err.rfind("qingluan-cli plan: " + shownPath + ":1: ", 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;

    auto missing = runCli({"plan", "--draws", "/nonexistent/\xFF.txt", "--kind", "定位计划", "--start", "1"});
    // A missing file reports the system error text after the escaped path.
    EXPECT_EQ(missing.err, "qingluan-cli plan: /nonexistent/\\xFF.txt: cannot be opened (No such file or directory)\n");
    auto folder = runCli({"plan", "--draws", "/", "--kind", "定位计划", "--start", "1"});
    EXPECT_EQ(folder.exitCode, 2);
    EXPECT_EQ(folder.err, "qingluan-cli plan: /: is not a regular file\n");
    auto kind = runCli({"plan", "--draws", "/nonexistent", "--kind", "七星\n", "--start", "1"});
    EXPECT_EQ(kind.err, "qingluan-cli plan: unknown plan kind \"七星\\x0A\"\n");
    // Escape and bell bytes in an option are escaped, so no terminal control sequence reaches
    // stderr.
    auto option = runCli({"span", "--\x1B]0;x\x07"});
    EXPECT_EQ(option.err, "qingluan-cli span: unknown option \"--\\x1B]0;x\\x07\"\n");
    auto subcommand = runCli({"pl\xE9n"});
    EXPECT_EQ(subcommand.err, "qingluan-cli: unknown subcommand \"pl\\xE9n\"\n");
}
