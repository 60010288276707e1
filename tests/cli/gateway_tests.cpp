#include "clirun.h"
#include "silentserver.h"

#include <gtest/gtest.h>

TEST(CliGateway, EscapeAndUnescapeAreInverseOnCodeUnits)
{
    auto e = runCli({"escape"}, "a b\n中\n😀\n");
    ASSERT_EQ(e.exitCode, 0) << e.err;
    EXPECT_EQ(e.out, "a%20b\n%u4E2D\n%uD83D%uDE00\n");
    auto u = runCli({"unescape"}, e.out + "%E9\n%uDC00\n%zz%4\n");
    ASSERT_EQ(u.exitCode, 0) << u.err;
    EXPECT_EQ(u.out, "a b\n中\n😀\né\n\xEF\xBF\xBD\n%zz%4\n");
    // Characters as they are stay whole beside escapes.
    EXPECT_EQ(runCli({"unescape"}, "中%u6587\n").out, "中文\n");
}

TEST(CliGateway, UrlParts)
{
    auto r = runCli({"url-parts"}, "http://Gate.Example:8080/SSC/REved2.asp?a=5\nhttp://h\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "gate.example\t8080\t/SSC/REved2.asp?a=5\nh\t80\t/\n");
}

TEST(CliGateway, ScrambleAndPayload)
{
    // One escaped character: the offset, then its value + key + offset reversed.
    auto s = runCli({"gateway", "scramble", "--key", "300", "--offset", "120"}, "A\n");
    ASSERT_EQ(s.exitCode, 0) << s.err;
    EXPECT_EQ(s.out, "120584\n"); // 65 + 300 + 120 = 485, reversed
    // A key outside 100-600 is the default one (357): 65 + 357 + 120 = 542.
    EXPECT_EQ(runCli({"gateway", "scramble", "--key", "601", "--offset", "120"}, "A\n").out, "120245\n");
    EXPECT_EQ(runCli({"gateway", "scramble", "--offset", "99"}, "A\n").exitCode, 2);
    EXPECT_EQ(runCli({"gateway", "scramble"}, "not escaped\n").exitCode, 2);

    auto p = runCli({"gateway", "payload", "--db", "#ISIEJ-1#.ewx", "--token", "", "--as", "D", "--offset", "150"},
        "select * from 配置 where id=1\n");
    ASSERT_EQ(p.exitCode, 0) << p.err;
    EXPECT_EQ(p.out.substr(0, 9), "a=D&m=150");
    EXPECT_EQ(runCli({"gateway", "payload", "--db", "x", "--token", "t", "--as", "Q"}, "x\n").exitCode, 2);
}

TEST(CliGateway, Answers)
{
    // "1жa" then "2жb": escaped rows ended by ф.
    const std::string rows = "1%u0436a%u04442%u0436b%u0444";
    auto b = runCli({"gateway", "answer", "--as", "B"}, rows + "\n-1\n\n");
    ASSERT_EQ(b.exitCode, 0) << b.err;
    EXPECT_EQ(b.out, "2\t1жa\t2жb\n-1\n0\n");
    // Kind D: scrambled with the response key; a leftover digit is ignored.
    auto d = runCli({"gateway", "answer", "--as", "D", "--key", "100"}, "271\n7271\n");
    ASSERT_EQ(d.exitCode, 0) << d.err;
    EXPECT_EQ(d.out, "1\tH\n1\tH\n"); // 172 − 100 = 72 = "H"
    EXPECT_EQ(runCli({"gateway", "unscramble", "--key", "100"}, "271\n").out, "H\n");
    EXPECT_EQ(runCli({"gateway", "unscramble"}, "84x\n").exitCode, 2);
}

// A gateway that gives no answer is no answer of zero rows: exit 2 with the reason.
TEST(CliGateway, SendWithoutAGatewayFailsWithTheReason)
{
    // Sending needs the HTTP client, which a CLI built without it lacks.
    if (runCli({"board", "--help"}).exitCode != 0)
        GTEST_SKIP() << "qingluan-cli is built without the HTTP client";
    const struct {
        std::vector<std::string> args;
        const char *reason;
    } cases[] = {
        {{"gateway", "send", "--as", "B", "--url", "http://127.0.0.1:1/SSC/REved2.asp"}, "connection refused"},
        {{"gateway", "send", "--as", "Z", "--url", "http://127.0.0.1:1/SSC/REved2.asp"}, "connection refused"},
        {{"gateway", "send", "--as", "B", "--url", "http://[::1/SSC/REved2.asp"}, "gateway "},
        {{"board", "list", "--url", "http://127.0.0.1:1"}, "gateway 127.0.0.1:1: connection refused"},
        {{"board", "read", "--url", "http://127.0.0.1:1", "5"}, "gateway 127.0.0.1:1: connection refused"},
        {{"board", "post", "--url", "http://127.0.0.1:1", "--title", "t", "--content", "c", "--qq", "1"},
            "gateway 127.0.0.1:1: connection refused"},
    };
    for (const auto &c : cases) {
        const auto r = runCli(c.args, "select * from 配置 where id=1\n");
        EXPECT_EQ(r.exitCode, 2) << c.args.back();
        EXPECT_EQ(r.out, "") << c.args.back();
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }
}

namespace {

// Answers every request on 127.0.0.1 with one fixed HTTP answer, then closes the connection.
class FixedAnswerServer {
public:
    explicit FixedAnswerServer(std::string answer)
        : m_answer(std::move(answer))
    {
        m_listen = testservers::listenOnLoopback(m_port);
        m_thread = std::thread([this] {
            while (!m_stop) {
                pollfd p {m_listen, POLLIN, 0};
                if (::poll(&p, 1, 50) <= 0)
                    continue;
                const int fd = ::accept(m_listen, nullptr, nullptr);
                std::string head;
                char buffer[4096];
                pollfd in {fd, POLLIN, 0};
                while (head.find("\r\n\r\n") == std::string::npos && ::poll(&in, 1, 2000) > 0) {
                    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                    if (n <= 0)
                        break;
                    head.append(buffer, static_cast<std::size_t>(n));
                }
                (void)::send(fd, m_answer.data(), m_answer.size(), MSG_NOSIGNAL);
                ::close(fd);
            }
        });
    }
    ~FixedAnswerServer()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_listen);
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(m_port); }

private:
    std::string m_answer;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop {false};
    std::thread m_thread;
};

bool sendBuilt()
{
    return runCli({"board", "--help"}).exitCode == 0;
}

} // namespace

// An error page is no answer, however it reads; a server that never answers ends the command at
// its --timeout. Both are exit 2 with the reason and nothing on stdout.
TEST(CliGateway, ErrorPagesAndSilenceAreFailuresNamingWhy)
{
    if (!sendBuilt())
        GTEST_SKIP() << "qingluan-cli is built without the HTTP client";
    const FixedAnswerServer refusing("HTTP/1.1 405 Method Not Allowed\r\nContent-Type: text/plain\r\n"
                                     "Content-Length: 26\r\nConnection: close\r\n\r\n1\t405 method not allowed\r\n");
    const testservers::SilentServer silent;
    const std::string silentBase = "http://127.0.0.1:" + std::to_string(silent.port());
    const struct {
        std::vector<std::string> args;
        std::string reason;
    } cases[] = {
        // A base address is completed to the script's, as board completes it.
        {{"gateway", "send", "--as", "B", "--url", refusing.base()}, "HTTP status 405"},
        {{"gateway", "send", "--as", "D", "--url", refusing.base() + "/"}, "HTTP status 405"},
        {{"gateway", "send", "--as", "Z", "--url", refusing.base() + "/SSC/REved2.asp"}, "HTTP status 405"},
        {{"board", "list", "--url", refusing.base()}, "HTTP status 405"},
        {{"gateway", "send", "--as", "B", "--timeout", "1", "--url", silentBase}, "no answer within 1 s"},
        {{"board", "list", "--timeout", "1", "--url", silentBase}, "no answer within 1 s"},
        {{"board", "read", "--timeout", "1", "--url", silentBase, "5"}, "no answer within 1 s"},
        {{"gateway", "send", "--as", "B", "--timeout", "0", "--url", silentBase}, "option --timeout"},
        {{"board", "list", "--timeout", "1e3", "--url", silentBase}, "option --timeout"},
    };
    for (const auto &c : cases) {
        const auto r = runCli(c.args, "select * from 配置 where id=1\n");
        EXPECT_EQ(r.exitCode, 2) << c.args[1] << " " << c.args.back();
        EXPECT_EQ(r.out, "") << c.args.back();
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }
}

// Characters written as themselves in an answer are UTF-8 on the command line and GBK to the
// answer's reader: converted on the way in, as every text subcommand converts.
TEST(CliGateway, AnswerTakesItsInputAsUtf8)
{
    const auto r = runCli({"gateway", "answer", "--as", "B"}, "中文ф\n中%u0436a%u0444\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "1\t中文\n1\t中жa\n");
}
