// Arguments and files a script may hand the command line by mistake or on purpose: files that
// never end or block, numbers that are no plan option, starts the table does not hold. Each is
// refused at once with exit 2 and one line naming what is wrong; none runs or hangs.

#include "clirun.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

class CliHostileInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::temp_directory_path() / ("ql-hostile-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        m_fifo = (m_dir / "draws.fifo").string();
        ASSERT_EQ(::mkfifo(m_fifo.c_str(), 0600), 0);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::filesystem::path m_dir;
    std::string m_fifo;
};

struct Case {
    std::vector<std::string> args;
    std::string message; // a part of the one line on stderr
};

// `load` fetches, so a CLI built without the HTTP client has none.
bool loadBuilt()
{
    static const bool built = runCli({"load", "--help"}).exitCode == 0;
    return built;
}

void expectRefused(const Case &c, const std::string &input = {})
{
    const auto r = runCli(c.args, input);
    std::string shown;
    for (const auto &a : c.args)
        shown += a.substr(0, 40) + " ";
    EXPECT_EQ(r.exitCode, 2) << shown;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << shown << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << shown << r.err;
}

std::vector<std::string> withDraws(const std::string &draws, std::vector<std::string> args)
{
    args.insert(args.begin() + 1, {"--draws", draws});
    return args;
}

// Every subcommand that reads a draw file, with valid options otherwise.
std::vector<std::vector<std::string>> drawReaders(const std::string &draws)
{
    const std::vector<std::string> search
        = {"--kind", "定位计划", "--start", "最近20期", "--periods", "3", "--codes", "5", "--positions", "00001"};
    std::vector<std::vector<std::string>> out = {
        withDraws(draws, {"plan", "--kind", "定位计划", "--start", "最近20期"}),
        withDraws(draws, {"backtest"}),
        withDraws(draws, {"search", "--limit", "0", "--want", "1", "--seed", "1", "--threads", "1"}),
        withDraws(draws, {"chart", "--type", "0"}),
        withDraws(draws, {"hotcold", "--recent", "5"}),
        withDraws(draws, {"shrink", "--recent", "5", "--mode", "后三"}),
    };
    out[1].insert(out[1].end(), search.begin(), search.end());
    out[2].insert(out[2].end(), search.begin(), search.end());
    return out;
}

} // namespace

TEST_F(CliHostileInput, FilesThatBlockOrNeverEndAreRefusedByName)
{
    const std::string folder = m_dir.string();
    std::vector<Case> cases;
    for (const auto &[file, why] :
        {std::pair<std::string, std::string> {m_fifo, "is not a regular file"}, {"/dev/zero", "is not a regular file"},
            {"/dev/urandom", "is not a regular file"}, {folder, "is not a regular file"}}) {
        for (auto &args : drawReaders(file))
            cases.push_back({args, file + ": " + why});
        cases.push_back({{"store", "dump", file}, "不是普通文件"});
        if (loadBuilt())
            cases.push_back({{"load", "--lottery", "cq", "--config", file}, file + ": it " + why});
    }
    for (const auto &c : cases)
        expectRefused(c);

    // Regular files above their caps (sparse: nothing is written) are refused unread.
    const auto sparse = [&](const char *name, std::uintmax_t size) {
        const std::string path = (m_dir / name).string();
        std::ofstream(path, std::ios::binary).put('0');
        std::filesystem::resize_file(path, size);
        return path;
    };
    const std::string history = sparse("history.txt", (64u << 20) + 1);
    for (auto &args : drawReaders(history))
        expectRefused({args, history + ": is larger than 64 MB"});
    expectRefused({{"store", "dump", sparse("PLANBASE.ini", (64u << 20) + 1)}, "大于64MB"});
    const std::string ini = sparse("qingluan.ini", (1u << 20) + 1);
    if (loadBuilt())
        expectRefused({{"load", "--lottery", "cq", "--config", ini}, ini + ": it is larger than 1 MB"});

    // An input line without end stops at its cap instead of taking all memory.
    expectRefused({{"eval"}, "line 1 of the input is longer than 16 MB"}, std::string((16u << 20) + 1, '1'));
}

TEST(CliHostileOptions, PlanOptionsOutsideTheirRangeAreRefused)
{
    const std::string draws = dataPath("draws/cqssc-history.txt");
    const auto plan = [&](std::vector<std::string> extra) {
        std::vector<std::string> a = {"plan", "--draws", draws, "--kind", "定位计划"};
        if (std::find(extra.begin(), extra.end(), "--start") == extra.end())
            a.insert(a.end(), {"--start", "最近20期"});
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    };
    const auto backtest = [&](std::vector<std::string> extra) {
        std::vector<std::string> a
            = {"backtest", "--draws", draws, "--kind", "定位计划", "--start", "最近20期", "--positions", "00001"};
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    };
    const std::string periods = "option --periods needs a whole number from 1 to 9999";
    const std::string codes = "option --codes needs a whole number from 1 to 10";
    const std::string start = "option --start needs an issue of the draw file or 最近20期 / 最近40期 / 最近100期";
    const std::vector<Case> cases = {
        {plan({"--start", "最近"}), start + ", not \"最近\""},
        {plan({"--start", "99999999999"}), start},
        {plan({"--start", "20150215038"}), start}, // the day after the newest draw
        {plan({"--start", ""}), "请选择要开始计划的期号！"}, // the program's own refusal
        {plan({"--periods", "1e999"}), "option --periods needs a whole number, not \"1e999\""},
        {plan({"--periods", "nan"}), "--periods"},
        {plan({"--periods", "-1"}), periods},
        {plan({"--periods", "0"}), periods},
        {plan({"--periods", "0x10"}), "--periods"},
        {plan({"--periods", "5abc"}), "--periods"},
        {plan({"--periods", "10000"}), periods},
        {plan({"--codes", "0"}), codes},
        {plan({"--codes", "11"}), codes},
        {plan({"--codes", "2.5"}), "--codes"},
        {backtest({"--periods", "-1", "--codes", "4"}), periods},
        {backtest({"--periods", "4", "--codes", "0"}), codes},
        {backtest({"--periods", "4", "--codes", "99"}), codes},
    };
    for (const auto &c : cases)
        expectRefused(c, "01234\n");

    // The edges of the ranges run.
    for (const auto &args : {plan({"--periods", "9999", "--codes", "10"}), plan({"--periods", "1", "--codes", "1"}),
             plan({"--start", "20150215037"})})
        EXPECT_EQ(runCli(args).exitCode, 0) << args.back();
}

// Input that is not what it should be is refused naming the problem, never taken as it comes:
// bytes that are no UTF-8, a settings file without a setting, a percentage past 100, a draw file
// without draws.
TEST_F(CliHostileInput, InputThatIsNotWhatItShouldBeIsRefused)
{
    const std::string notUtf8 = "ok\n\xff\xfe\n";
    for (const std::vector<std::string> &args : std::vector<std::vector<std::string>> {{"escape"}, {"unescape"},
             {"url-parts"}, {"eval"}, {"derive"}, {"gateway", "answer", "--as", "B"},
             {"gateway", "payload", "--db", "x", "--token", "t", "--as", "B"}, {"cipher", "encode", "--key", "7"}})
        expectRefused({args, "line 2 is not UTF-8"}, notUtf8);
    // A lone continuation byte, an overlong slash, a surrogate.
    for (const std::string bad : {"\x80", "\xc0\xaf", "\xed\xa0\x80"})
        expectRefused({{"escape"}, "line 1 is not UTF-8"}, bad + "\n");
    expectRefused({{"plan", "--draws", dataPath("draws/cqssc-history.txt"), "--kind", "定位计划", "--start", "最近20期",
                       "--note", "\xff"},
        "--note is not UTF-8"});

    const auto file = [&](const char *name, const std::string &bytes) {
        const std::string path = (m_dir / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    };
    if (loadBuilt()) {
        for (const std::string &config : {file("garbage.ini", "\x01\x02 garbage\n[x]\ny=1\n"),
                 file("draws.ini", "20150215001 12345\n20150215002 54321\n"), file("empty.ini", "")})
            expectRefused({{"load", "--lottery", "cq", "--config", config},
                config + ": no line of it is a setting of qingluan.ini"});
    }

    const std::string draws = dataPath("draws/cqssc-history.txt");
    const std::vector<std::string> search = {"search", "--draws", draws, "--kind", "定位计划", "--start", "最近20期",
        "--periods", "3", "--codes", "5", "--positions", "00001", "--want", "1", "--seconds", "1", "--limit"};
    for (const char *limit : {"1e3", "101", "-1", "-0.5", "100.01"}) {
        auto args = search;
        args.push_back(limit);
        expectRefused({args, "option --limit needs a percentage from 0 to 100"});
    }

    const std::string empty = file("empty.txt", "\n");
    expectRefused({{"backtest", "--draws", empty, "--kind", "定位计划", "--start", "最近20期", "--periods", "3",
                       "--codes", "5", "--positions", "00001"},
                      empty + ": holds no draws"},
        "0123\n");
    expectRefused({{"backtest", "--draws", draws, "--last", "0", "--kind", "定位计划", "--start", "最近20期",
                       "--periods", "3", "--codes", "5", "--positions", "00001"},
                      draws + ": holds no draws after --last"},
        "0123\n");
}
