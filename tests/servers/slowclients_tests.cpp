// Both servers against clients that dawdle or flood: a request head sent a byte at a time, a
// head without end, one connection asking again and again. The server closes those and keeps
// answering everyone else.

#include "drawsimprocess.h"
#include "gatewayprocess.h"
#include "rawhttp.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <filesystem>
#include <memory>
#include <thread>

using namespace std::chrono_literals;

namespace {

// One server under test, started the way run.sh starts it (the gateway with a short request
// deadline, so the test needs not wait its default).
class SlowClients : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        if (GetParam() == "drawsim") {
            ASSERT_TRUE(DrawSimProcess::available()) << DrawSimProcess::binaryPath();
            m_server = std::make_unique<DrawSimProcess>(
                std::vector<std::string> {"--cq", DrawSimProcess::dataFile("cqssc-2019.txt")});
            m_path = "/static/ssc/newlyopenlist.xml";
        } else {
            ASSERT_TRUE(GatewayProcess::available()) << GatewayProcess::binaryPath();
            m_database = std::filesystem::temp_directory_path() / ("ql-slow-" + std::to_string(::getpid()) + ".sqlite");
            m_server = std::make_unique<GatewayProcess>(m_database.string(),
                std::vector<std::string> {"--request-timeout", "2", "--trusted-proxy", "127.0.0.1"}, "/dev/null");
            m_path = "/SSC/REved2.asp?a=3";
        }
        ASSERT_TRUE(m_server->started());
    }
    void TearDown() override
    {
        m_server.reset();
        if (!m_database.empty())
            std::filesystem::remove(m_database);
    }

    bool answersNormally() const
    {
        const auto answer = rawhttp::request("127.0.0.1", m_server->port(), "GET", m_path);
        return answer && answer->status == 200;
    }

    std::unique_ptr<ServerProcess> m_server;
    std::filesystem::path m_database;
    std::string m_path;
};

// True once the server has closed the connection (end of stream or reset); reads and drops
// whatever it sent before.
bool closedByServer(int fd, int waitMs = 0)
{
    pollfd p {fd, POLLIN, 0};
    char buffer[4096];
    while (::poll(&p, 1, waitMs) > 0) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n <= 0)
            return n == 0 || errno != EAGAIN;
    }
    return false;
}

// The answers on a connection, in order, until the server closes it (or the socket's time
// limit): each one's head, its body read as the head announces.
std::vector<std::string> answerHeads(int fd)
{
    std::vector<std::string> heads;
    std::string pending;
    char buffer[16384];
    const auto more = [&] {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0)
            pending.append(buffer, static_cast<std::size_t>(n));
        return n > 0;
    };
    while (true) {
        std::size_t end;
        while ((end = pending.find("\r\n\r\n")) == std::string::npos)
            if (!more())
                return heads;
        heads.push_back(pending.substr(0, end));
        const auto length = heads.back().find("Content-Length: ");
        const std::size_t total
            = end + 4 + (length == std::string::npos ? 0 : std::stoul(heads.back().substr(length + 16)));
        while (pending.size() < total)
            if (!more())
                return heads;
        pending.erase(0, total);
    }
}

// Everything the server sends until it closes the connection, and whether it did close it
// (rather than the socket's time limit passing).
struct Received {
    std::string bytes;
    bool closed = false;
};

Received untilClosed(int fd)
{
    Received received;
    char buffer[16384];
    ssize_t n;
    while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
        received.bytes.append(buffer, static_cast<std::size_t>(n));
    received.closed = n == 0;
    return received;
}

// Every line that starts an answer, wherever it stands: a head the server sends twice hides
// inside the body the first one announces, where a reader that trusts its length never looks.
std::vector<std::string> statusLines(const std::string &bytes)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < bytes.size();) {
        const auto end = bytes.find("\r\n", at);
        const auto line = bytes.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (line.rfind("HTTP/", 0) == 0)
            lines.push_back(line);
        if (end == std::string::npos)
            break;
        at = end + 2;
    }
    return lines;
}

} // namespace

TEST_P(SlowClients, HeadsSentAByteAtATimeAreClosedWhileOthersAreServed)
{
    // A byte every half second keeps each connection well inside the idle limit: only the
    // deadline for a whole request ends them. Spread over addresses, as many clients would be.
    std::vector<int> slow;
    for (int i = 0; i < 24; ++i) {
        const int fd = rawhttp::connectFrom("127.0.0." + std::to_string(2 + i % 3), m_server->port());
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(rawhttp::sendAll(fd, "GET " + m_path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: "));
        slow.push_back(fd);
    }
    std::size_t closed = 0;
    for (int round = 0; round < 60 && closed < slow.size(); ++round) {
        EXPECT_TRUE(answersNormally()) << "round " << round;
        std::this_thread::sleep_for(500ms);
        closed = 0;
        for (const int fd : slow)
            closed += closedByServer(fd) || ::send(fd, "a", 1, MSG_NOSIGNAL) != 1;
    }
    EXPECT_EQ(closed, slow.size());
    for (const int fd : slow)
        ::close(fd);
    EXPECT_TRUE(answersNormally());
}

TEST_P(SlowClients, HeadWithoutEndIsRefused)
{
    std::vector<int> floods;
    for (int i = 0; i < 4; ++i) {
        const int fd = rawhttp::connectFrom("127.0.0.1", m_server->port());
        ASSERT_GE(fd, 0);
        floods.push_back(fd);
    }
    std::string lines = "GET " + m_path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    while (lines.size() < 16 * 1024)
        lines += "X-Flood: 0123456789\r\n";
    // Each connection offers 8 MiB of header lines; the server must stop taking them long before.
    for (const int fd : floods) {
        std::size_t sent = 0;
        while (sent < (8u << 20) && rawhttp::sendAll(fd, lines))
            sent += lines.size();
        EXPECT_LT(sent, 8u << 20);
        EXPECT_TRUE(closedByServer(fd, 10000));
        ::close(fd);
    }
    EXPECT_TRUE(answersNormally());
}

TEST_P(SlowClients, KeepAliveConnectionEndsAfterItsHundredthAnswer)
{
    const int fd = rawhttp::connectFrom("127.0.0.1", m_server->port());
    ASSERT_GE(fd, 0);
    int answers = 0;
    std::string pending, last;
    for (int i = 0; i < 150; ++i) {
        if (!rawhttp::sendAll(fd, "GET " + m_path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"))
            break;
        // One answer: the head, then as many bytes as it announces.
        std::size_t end;
        char buffer[16384];
        ssize_t n = 1;
        while ((end = pending.find("\r\n\r\n")) == std::string::npos && (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
            pending.append(buffer, static_cast<std::size_t>(n));
        if (end == std::string::npos)
            break;
        last = pending.substr(0, end);
        const auto length = last.find("Content-Length: ");
        ASSERT_NE(length, std::string::npos) << last;
        const std::size_t total = end + 4 + std::stoul(last.substr(length + 16));
        while (pending.size() < total && (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
            pending.append(buffer, static_cast<std::size_t>(n));
        ASSERT_GE(pending.size(), total);
        EXPECT_EQ(last.rfind("HTTP/1.1 200", 0), 0u) << last;
        pending.erase(0, total);
        ++answers;
    }
    ::close(fd);
    EXPECT_EQ(answers, 100);
    EXPECT_NE(last.find("Connection: close"), std::string::npos) << last;
}

// Heads that two readers (a proxy in front, the server) could end in two places, or that the
// server would read otherwise than they say: the bytes after them would run as a request the
// proxy never saw, with an X-Forwarded-For of the client's choosing (the gateway believes it from
// its trusted proxy, 127.0.0.1 here). Each gets one refusal, and the connection ends with it.
TEST_P(SlowClients, SmuggledRequestShapesGetOneRefusalAndTheConnectionCloses)
{
    const std::string smuggled = "GET " + m_path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Forwarded-For: 1.2.3.4\r\n\r\n";
    const std::string longer = std::to_string(5 + smuggled.size());
    const std::string post = "POST " + m_path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    const struct {
        std::string request;
        const char *status;
        bool byDaemon = false;
    } shapes[] = {
        {post + "Content-Length: " + longer + "\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n" + smuggled, "400"},
        {post + "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n0\r\n\r\n" + smuggled, "400"},
        {post + "Content-Length: 0\r\nContent-Length: " + longer + "\r\n\r\n0\r\n\r\n" + smuggled, "400"},
        {post + "Content-Length: " + longer + "\r\nContent-Length: 0\r\n\r\n0\r\n\r\n" + smuggled, "400"},
        // Whitespace before the colon, folded lines.
        {post + "Content-Length : " + std::to_string(smuggled.size()) + "\r\n\r\n" + smuggled, "400"},
        {post + "Content-Length\t: " + std::to_string(smuggled.size()) + "\r\n\r\n" + smuggled, "400"},
        {post + "Transfer-Encoding:\r\n chunked\r\n\r\n0\r\n\r\n" + smuggled, "400"},
        {post + "Content-Length: 3\r\n 0\r\n\r\nabc" + smuggled, "400"},
        {post + "X-Forwarded-For: 5.6.7.8\r\n\t9.9.9.9\r\nContent-Length: 0\r\n\r\n" + smuggled, "400"},
        // Codings other than a lone final chunked: the body would end only with the connection.
        {post + "Transfer-Encoding: chunked, identity\r\n\r\n0\r\n\r\n" + smuggled, "501"},
        {post + "Transfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n" + smuggled, "501"},
        {post + "Transfer-Encoding: identity\r\n\r\n" + smuggled, "501"},
        {post + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n" + smuggled, "501"},
        // Two hosts, a NUL in the path, a target past the limit.
        {"GET " + m_path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nHost: 127.0.0.2\r\n\r\n" + smuggled, "400"},
        {"GET /a%00b HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" + smuggled, "400"},
        {"GET /" + std::string(8 * 1024 + 1, 'a') + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" + smuggled, "414"},
        {"GET /" + std::string(12 * 1024, 'a') + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" + smuggled, "414"},
        // Lengths that are no length: the daemon refuses these itself, before our check.
        {post + "Content-Length: 0, " + longer + "\r\n\r\n0\r\n\r\n" + smuggled, "400", true},
        {post + "Content-Length: -1\r\n\r\n" + smuggled, "400", true},
        {post + "Content-Length: +5\r\n\r\n12345" + smuggled, "400", true},
        {post + "Content-Length: 0x5\r\n\r\n12345" + smuggled, "400", true},
        {post + "Content-Length: 1 0\r\n\r\n0123456789" + smuggled, "400", true},
        {post + "Content-Length: 99999999999999999999999\r\n\r\n" + smuggled, "413", true},
    };
    for (const auto &shape : shapes) {
        const int fd = rawhttp::connectFrom("127.0.0.1", m_server->port());
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(rawhttp::sendAll(fd, shape.request));
        const auto received = untilClosed(fd);
        ::close(fd);
        const std::string shown = shape.request.substr(0, 120);
        const auto statuses = statusLines(received.bytes);
        if (shape.byDaemon) {
            // libmicrohttpd 0.9.75 sends the head of its own refusal twice (connection.c: once
            // parse_connection_headers has queued it, the state is set back to "headers
            // processed" and the reply is built again), the first announcing a body it never
            // sends; no callback runs in between. What must hold all the same: nothing but that
            // refusal, so the smuggled request never runs, and the close.
            ASSERT_FALSE(statuses.empty()) << shown;
            for (const auto &status : statuses)
                EXPECT_EQ(status, statuses[0]) << shown << "\n" << received.bytes;
        } else {
            ASSERT_EQ(statuses.size(), 1u) << shown << "\n" << received.bytes;
        }
        EXPECT_EQ(statuses[0].rfind(std::string("HTTP/1.1 ") + shape.status, 0), 0u) << shown << "\n" << statuses[0];
        const std::string head = received.bytes.substr(0, received.bytes.find("\r\n\r\n"));
        EXPECT_NE(head.find("Connection: close"), std::string::npos) << shown << "\n" << head;
        EXPECT_TRUE(received.closed) << shown;
    }
    // Two equal lengths say one thing: the request is answered as usual.
    const int fd = rawhttp::connectFrom("127.0.0.1", m_server->port());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(rawhttp::sendAll(fd,
        "GET " + m_path
            + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"));
    const auto heads = answerHeads(fd);
    ::close(fd);
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_EQ(heads[0].rfind("HTTP/1.1 200", 0), 0u) << heads[0];
    EXPECT_TRUE(answersNormally());
}

// Requests sent back to back without waiting for the answers: answered in order up to the
// connection's limit, the last one saying that the connection closes.
TEST_P(SlowClients, PipelinedRequestsEndWithAnAnnouncedClose)
{
    const int fd = rawhttp::connectFrom("127.0.0.1", m_server->port());
    ASSERT_GE(fd, 0);
    std::string requests;
    for (int i = 0; i < 1000; ++i)
        requests += "GET " + m_path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    // Sent on the side: a server that stopped reading would otherwise hold this thread in send.
    std::thread sender([&] { rawhttp::sendAll(fd, requests); });
    const auto heads = answerHeads(fd);
    ::shutdown(fd, SHUT_RDWR);
    sender.join();
    ::close(fd);
    ASSERT_EQ(heads.size(), 100u);
    for (const auto &head : heads)
        EXPECT_EQ(head.rfind("HTTP/1.1 200", 0), 0u) << head;
    EXPECT_NE(heads.back().find("Connection: close"), std::string::npos) << heads.back();
    EXPECT_TRUE(answersNormally());
}

INSTANTIATE_TEST_SUITE_P(BothServers, SlowClients, ::testing::Values("drawsim", "gateway"),
    [](const ::testing::TestParamInfo<std::string> &server) { return server.param; });
