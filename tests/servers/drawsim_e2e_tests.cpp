// The real qingluan-drawsim on a free loopback port, read through the real HTTP client and
// the real CLI: a history load and the detection of a new draw in live mode.

#include "drawsimprocess.h"

#include "timetable.h"

#include "draws/drawtable.h"
#include "feed/historyload.h"
#include "feed/parsers.h"
#include "feed/watcher.h"
#include "net/feedfetcher.h"
#include "net/httpclient.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace ql;
using namespace ql::engine::feed;
using namespace std::chrono_literals;
using engine::draws::DrawLine;
using engine::draws::LotteryKind;

namespace {

Sources allAt(const std::string &base)
{
    return {base, base, base, base, base};
}

std::vector<DrawLine> dataFile(const std::string &name)
{
    auto r = engine::draws::readDrawFile(DrawSimProcess::dataFile(name));
    return r ? *r : std::vector<DrawLine> {};
}

// Runs a command and captures its stdout; the exit code through `code`.
std::string run(const std::vector<std::string> &args, int &code)
{
    std::string cmd;
    for (const auto &a : args)
        cmd += "'" + a + "' ";
    FILE *p = ::popen(cmd.c_str(), "r");
    std::string out;
    char buf[65536];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
        out.append(buf, n);
    int status = ::pclose(p);
    code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

// Sends raw bytes and returns whatever comes back before the server closes or 2 s pass.
std::string rawExchange(int port, const std::string &bytes, bool halfClose = true)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0) {
        timeval tv {2, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        for (std::size_t sent = 0; sent < bytes.size();) {
            ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += static_cast<std::size_t>(n);
        }
        if (halfClose)
            ::shutdown(fd, SHUT_WR);
        char buf[4096];
        for (ssize_t n; answer.size() < (1u << 20) && (n = ::recv(fd, buf, sizeof buf, 0)) > 0;)
            answer.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return answer;
}

} // namespace

TEST(DrawSimEndToEnd, LiveModeLoadThenANewDrawArrivesOnSchedule)
{
    ASSERT_TRUE(DrawSimProcess::available()) << DrawSimProcess::binaryPath();
    const auto cq = dataFile("cqssc-history.txt");
    // The server's clock starts ten seconds before the 10:30 draw (issue 027) of 2015-02-10.
    DrawSimProcess sim({"--cq", DrawSimProcess::dataFile("cqssc-history.txt"), "--jx",
        DrawSimProcess::dataFile("jxssc-history.txt"), "--mode", "live", "--now", "20150210102950"});
    ASSERT_TRUE(sim.started());
    const Sources sources = allAt(sim.baseUrl());
    const drawsim::Publisher mapping(LotteryKind::Chongqing, cq, drawsim::Mode::Live);
    auto expectedResult = [&](const std::string &issue) {
        const engine::text::DateTime day {
            std::stoi(issue.substr(0, 4)), std::stoi(issue.substr(4, 2)), std::stoi(issue.substr(6, 2))};
        return cq[mapping.fileLineFor(day, std::stoi(issue.substr(8)))].second;
    };

    // The program's load, as its worker thread runs it, into the table the UI thread owns.
    auto load = loadHistory(LotteryKind::Chongqing, "361", sources, net::makeFeedFetcher());
    ASSERT_EQ(load.records.size(), 361u);
    engine::draws::DrawTable table;
    for (const auto &[issue, result] : load.records)
        table.addNewest(issue, result);
    ASSERT_EQ(table.newestIssue(), "20150210026");
    EXPECT_EQ(table.issueAt(26), "20150209120"); // yesterday's last draw, at midnight
    for (std::size_t i = 0; i < table.drawCount(); ++i)
        ASSERT_EQ(table.resultAt(static_cast<long long>(i)), expectedResult(table.issueAt(static_cast<long long>(i))));

    // The watcher: look every quarter second until the 10:30 draw is published (bounded).
    DrawTableSink sink(table);
    LatestCheck check;
    for (int i = 0; i < 120; ++i) {
        check = readLatestDraw(LotteryKind::Chongqing, CheckLine::Line1, sources, net::makeFeedFetcher());
        if (isNewDraw(check.draw.issue, table.newestIssue()))
            break;
        EXPECT_EQ(check.draw.issue, "20150210026");
        std::this_thread::sleep_for(250ms);
    }
    ASSERT_EQ(check.draw.issue, "20150210027");
    EXPECT_TRUE(mergeNewer(sink, check.draw.issue, check.draw.result, false));
    EXPECT_FALSE(mergeNewer(sink, check.draw.issue, check.draw.result, false)); // a second check adds nothing
    EXPECT_EQ(table.drawCount(), 362u);
    EXPECT_EQ(table.resultAt(0), expectedResult("20150210027"));
    EXPECT_EQ(engine::text::gbkToUtf8(check.label), "20150210027 【 " + expectedResult("20150210027") + " 】");
    // Line 2 and the live page show the same draw.
    EXPECT_EQ(readLatestDraw(LotteryKind::Chongqing, CheckLine::Line2, sources, net::makeFeedFetcher()).draw.issue,
        "20150210027");
    EXPECT_NE(net::fetchBody(videoPageUrl(LotteryKind::Chongqing, sources)).find("20150210027"), std::string::npos);

    // The CLI's load runs the same code over the same HTTP path.
    const char *cli = std::getenv("QL_CLI");
    ASSERT_TRUE(cli);
    const auto config = std::filesystem::temp_directory_path() / ("ql-e2e-" + std::to_string(::getpid()) + ".ini");
    std::ofstream(config) << "[sources]\nchart=" << sim.baseUrl() << "\nsite1_history=" << sim.baseUrl()
                          << "\nsite1_main=" << sim.baseUrl() << "\nsite2=" << sim.baseUrl()
                          << "\nvideo=" << sim.baseUrl() << "\n";
    int code = -1;
    std::string out = run({cli, "load", "--lottery", "cq", "--count", "30", "--config", config.string()}, code);
    std::filesystem::remove(config);
    EXPECT_EQ(code, 0);
    std::istringstream lines(out);
    std::string issue, result;
    int count = 0;
    while (lines >> issue >> result) {
        ++count;
        EXPECT_EQ(result, expectedResult(issue)) << issue;
    }
    EXPECT_EQ(count, 30);
    EXPECT_EQ(issue, "20150210027");

    EXPECT_EQ(sim.stop(SIGTERM), 0); // a clean shutdown
}

TEST(DrawSimEndToEnd, BadRequestsLeaveTheServerServing)
{
    ASSERT_TRUE(DrawSimProcess::available());
    DrawSimProcess sim({"--cq", DrawSimProcess::dataFile("cqssc-2019.txt")});
    ASSERT_TRUE(sim.started());
    const std::string huge(200 * 1024, 'a');
    const std::vector<std::string> abuse = {
        "\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03 not http at all", "GET /" + huge + " HTTP/1.1\r\nHost: x\r\n\r\n",
        "GET / HTTP/1.1\r\nHost: x\r\nX-Long: " + huge + "\r\n\r\n",
        "POST /static/ssc/newlyopenlist.xml HTTP/1.1\r\nHost: x\r\nContent-Length: 100000000\r\n\r\n" + huge,
        "GET /../../../etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n",
        "GET /zst/getchartdata?lotId=255401&span=%ZZ%00&spanType=%FF HTTP/1.1\r\nHost: x\r\n\r\n",
        "DELETE /cqssc/ HTTP/1.1\r\nHost: x\r\n\r\n",
        "GET / HTTP/1.1\r\nHost: x\r\n", // never finished: the read limit ends it
    };
    // Whatever each of these gets (an error status, a default page, a closed connection), the
    // server must live on and never hand out a file.
    for (const auto &bytes : abuse) {
        std::string answer = rawExchange(sim.port(), bytes, &bytes != &abuse.back());
        EXPECT_EQ(answer.find("root:"), std::string::npos);
    }
    EXPECT_NE(rawExchange(sim.port(), "GET /nope HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", false)
                  .find("HTTP/1.1 404"),
        std::string::npos);
    auto latest = parseLatestDraw(net::fetchBody(sim.baseUrl() + "/static/ssc/newlyopenlist.xml"), true);
    EXPECT_EQ(latest.issue, "20191111056");
    EXPECT_EQ(sim.stop(SIGINT), 0);
}
