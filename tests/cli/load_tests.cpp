// load against the real stand-in on a free loopback port.

#include "clirun.h"

#include "drawsimprocess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

// Load tests run only when the CLI has a load subcommand (its --help exits 0) and DrawSimProcess
// says it can start; otherwise each test skips. The result is not cached, so every call runs the
// CLI once more.
bool loadBuilt()
{
    return runCli({"load", "--help"}).exitCode == 0 && DrawSimProcess::available();
}

// Keeps only the non-empty lines of a data file, so that the expected text can be rebuilt one draw
// per line and compared with what load prints.
std::vector<std::string> fileLines(const std::string &name)
{
    std::ifstream in(dataPath("draws/" + name));
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        if (!l.empty())
            lines.push_back(l);
    return lines;
}

// Joins the last n lines, each ending in a newline. std::min keeps the unsigned start from
// wrapping when n is too big: with 5 lines and n = 9 the start is 5 − 5 = 0, so all five lines
// come back.
std::string lastLines(const std::vector<std::string> &lines, std::size_t n)
{
    std::string out;
    for (std::size_t i = lines.size() - std::min(n, lines.size()); i < lines.size(); ++i)
        out += lines[i] + "\n";
    return out;
}

// Writes a temporary ini file whose [sources] entries all name one base URL, and deletes it when
// the object goes away. The process id plus a per-process counter keep two files made in one run
// from sharing a path.
class ConfigFile {
public:
    explicit ConfigFile(const std::string &base)
    {
        m_path = std::filesystem::temp_directory_path()
            / ("ql-load-" + std::to_string(::getpid()) + "-" + std::to_string(++s_count) + ".ini");
        std::ofstream(m_path) << "; test\n[sources]\nchart=" << base << "\nsite1_history=" << base
                              << "\nsite1_main=" << base << "\nsite2=" << base << "\nvideo=" << base << "\n";
    }
    ~ConfigFile() { std::filesystem::remove(m_path); }
    std::string path() const { return m_path.string(); }

private:
    static inline int s_count = 0;
    std::filesystem::path m_path;
};

} // namespace

TEST(CliLoad, LoadsFromTheStandInAsTheProgramDoes)
{
    if (!loadBuilt())
        GTEST_SKIP() << "built without the network parts";
    DrawSimProcess sim({"--cq", DrawSimProcess::dataFile("cqssc-history.txt"), "--jx",
        DrawSimProcess::dataFile("jxssc-history.txt"), "--mode", "fixed"});
    ASSERT_TRUE(sim.started());
    ConfigFile config(sim.baseUrl());
    const auto cq = fileLines("cqssc-history.txt");

    auto r = runCli({"load", "--lottery", "cq", "--count", "20", "--config", config.path()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, lastLines(cq, 20));
    // Nine chart records switch to the history file, which holds nothing newer.
    r = runCli({"load", "--lottery", "cq", "--count", "9", "--config", config.path()});
    EXPECT_EQ(r.out, lastLines(cq, 9));
    // Letters go into the query unchanged; the stand-in answers them with its default count.
    r = runCli({"load", "--lottery", "cq", "--count", "abc", "--config", config.path()});
    EXPECT_EQ(r.out, lastLines(cq, 361));

    // Jiangxi's fixed query asks for three days: the newest three dates in the file.
    const auto jx = fileLines("jxssc-history.txt");
    std::set<std::string> dates;
    std::size_t first = jx.size();
    // Walks back from the last line and adds each line's first 8 characters to the set before it
    // checks the size. The walk stops when a fourth date appears. With dates A,B,B,C,D,D it stops
    // at A with first = 1, which leaves the last five lines.
    while (first > 0 && (dates.insert(jx[first - 1].substr(0, 8)), dates.size() <= 3))
        --first;
    r = runCli({"load", "--lottery", "jx", "--config", config.path()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, lastLines(jx, jx.size() - first));
}

TEST(CliLoad, UnreachableSourcesGiveAnEmptyTable)
{
    if (!loadBuilt())
        GTEST_SKIP() << "built without the network parts";
    int port;
    {
        // The server lives only inside this block, so by the time load runs, the port it used is
        // no longer served.
        DrawSimProcess gone({});
        ASSERT_TRUE(gone.started());
        port = gone.port();
    }
    ConfigFile config("http://127.0.0.1:" + std::to_string(port));
    auto r = runCli({"load", "--lottery", "cq", "--config", config.path(), "--timeout", "5"});
    // Sources that cannot be reached are not an error here: load exits 0 and prints nothing.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
}

TEST(CliLoad, RefusesBadArguments)
{
    if (!loadBuilt())
        GTEST_SKIP() << "built without the network parts";
    // Each argument list is wrong in exactly one way: no --lottery, an unknown lottery, a config
    // file that does not exist, a zero timeout, or a stray positional argument.
    for (const auto &args : std::vector<std::vector<std::string>> {
             {"load"},
             {"load", "--lottery", "sh"},
             {"load", "--lottery", "cq", "--config", "/no/such/qingluan.ini"},
             {"load", "--lottery", "cq", "--timeout", "0"},
             {"load", "--lottery", "cq", "extra"},
         }) {
        auto r = runCli(args);
        EXPECT_EQ(r.exitCode, 2) << args.back();
        EXPECT_FALSE(r.err.empty());
    }
}
