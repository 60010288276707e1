// The real qingluan-gateway on 127.0.0.1: the protocol through HTTP with the engine's client
// side, slow and idle connections beside a client that must still be served, a kill in the
// middle of posting, and a clean stop.

#include "gatewayhttp.h"
#include "gatewayprocess.h"
#include "gatewaytestutil.h"
#include "storetestutil.h"

#include "store.h"

#include "cipher/textcipher.h"
#include "gateway/protocol.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

namespace proto = ql::engine::gateway;
using gatewayhttp::Client;
using gatewayhttp::kPrimary;
using gatewayhttp::post;
using proto::RequestKind;

class GatewayProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!GatewayProcess::available())
            GTEST_SKIP() << "qingluan-gateway is not built";
    }
    std::string database() const { return (m_dir / "gateway.sqlite").string(); }
    std::string log() const { return (m_dir / "gateway.log").string(); }
    ScratchDir m_dir;
};

class GatewayProcessStores : public GatewayProcessTest,
                             public ::testing::WithParamInterface<ql::gateway::sql::Backend> {
protected:
    std::string m_database = gatewaytest::newDatabase(GetParam(), m_dir.dir());
};

TEST_P(GatewayProcessStores, TheProtocolAndTheSiteOverHttp)
{
    GatewayProcess server(m_database, {}, log());
    ASSERT_TRUE(server.started());
    const Client client(server.port());

    const auto ad = client.send(RequestKind::Query, "select * from 配置 where 版本='AD'");
    ASSERT_TRUE(ad);
    const auto adRows = proto::readQueryAnswer(*ad);
    ASSERT_EQ(adRows.result, 1);
    EXPECT_EQ(proto::answerField(adRows.rows, 1, 7), "2.2.1");
    // Seeded addresses point at the server as it was started.
    EXPECT_NE(proto::answerField(adRows.rows, 1, 3).find(server.baseUrl() + "/start/"), std::string::npos);

    const auto one = client.send(RequestKind::ScrambledQuery, "select * from 配置 where id=1");
    ASSERT_TRUE(one);
    EXPECT_EQ(proto::readScrambledAnswer(*one, proto::kDefaultResponseKey).result, 1);

    EXPECT_EQ(client.send(RequestKind::Execute, post("经由HTTP", "812345")), "1");
    const auto recent = client.send(RequestKind::Query, "select top 30 * from 广告 where 级别 < '1' order by id desc");
    ASSERT_TRUE(recent);
    EXPECT_EQ(proto::answerField(proto::readQueryAnswer(*recent).rows, 1, 5), "812345");
    EXPECT_EQ(client.send(RequestKind::Execute,
                  "insert into qqsys(name,jieshao,qunadmin,QQ,ip,leibie,yz,sf) values('经由HTTP','a&nbsp;b<br>c','',"
                  "10000,'127.0.0.1','20260101000000',1,'0')",
                  true),
        "1");
    EXPECT_EQ(client.send(RequestKind::Query, "select * from 配置 where id=1 or 1=1"), "-3");

    const auto address = Client(server.port(), "127.0.0.2").get(kPrimary + "?a=4");
    ASSERT_TRUE(address);
    EXPECT_EQ(address->body, "127.0.0.2");
    const auto picture = client.get("/ads/slot07.gif");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->status, 200);
    EXPECT_NE(picture->headers.find("Content-Type: image/gif"), std::string::npos);
    EXPECT_EQ(picture->body.substr(0, 6), "GIF89a");
    const auto page = client.get("/tools/calculator/index.php");
    ASSERT_TRUE(page);
    EXPECT_NE(page->headers.find("Content-Type: text/html; charset=utf-8"), std::string::npos);
    for (const char *target : {"/../CMakeLists.txt", "/%2e%2e/%2e%2e/CMakeLists.txt", "/ads/%2E%2E/../main.cpp"}) {
        const auto outside = client.get(target);
        ASSERT_TRUE(outside) << target;
        EXPECT_EQ(outside->status, 404) << target;
    }

    // A body of a megabyte is refused, and the server goes on.
    const auto huge = rawhttp::request("127.0.0.1", server.port(), "POST", kPrimary, std::string(1 << 20, '5'));
    EXPECT_TRUE(!huge || huge->status == 413);
    EXPECT_EQ(client.get(kPrimary + "?a=3")->body.size(), 14u);
    EXPECT_EQ(server.stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Stores, GatewayProcessStores,
    ::testing::Values(ql::gateway::sql::Backend::Sqlite, ql::gateway::sql::Backend::Postgres),
    gatewaytest::backendName);

// 200 connections from one address that send a byte now and then, or nothing at all, while
// another client asks: with the default limits from another address, and with the per-address
// cap lifted (one thread) from the same address.
TEST_F(GatewayProcessTest, SlowAndIdleConnectionsLeaveOthersServed)
{
    struct Setup {
        std::vector<std::string> args;
        std::string asker;
    };
    const Setup setups[] = {
        {{}, "127.0.0.2"},
        {{"--threads", "1", "--max-per-address", "1000"}, "127.0.0.1"},
    };
    for (const auto &setup : setups) {
        GatewayProcess server(database(), setup.args, log());
        ASSERT_TRUE(server.started());
        std::vector<int> slow;
        for (int i = 0; i < 200; ++i) {
            const int fd = rawhttp::connectFrom("127.0.0.1", server.port(), 2000);
            if (fd < 0)
                continue;
            if (i % 2 == 0)
                rawhttp::sendAll(fd, "GET /SSC/REved2.asp?a=3 HTTP/1.1\r\nHo");
            slow.push_back(fd);
        }
        const Client asker(server.port(), setup.asker);
        for (int round = 0; round < 20; ++round) {
            for (std::size_t i = 0; i < slow.size(); i += 2)
                rawhttp::sendAll(slow[i], "s");
            const auto answer
                = asker.send(RequestKind::Query, "select * from 配置 where id=" + std::to_string(round % 5 + 1));
            ASSERT_TRUE(answer) << "round " << round;
            EXPECT_EQ(proto::readQueryAnswer(*answer).result, 1) << "round " << round;
        }
        for (const int fd : slow)
            ::close(fd);
        EXPECT_EQ(server.stop(), 0);
    }
}

// Posts are answered only once committed: whatever a kill interrupts, every post answered 1 is
// in the file, and the file opens.
TEST_F(GatewayProcessTest, AKillWhilePostingLosesNoAnsweredPost)
{
    auto server = std::make_unique<GatewayProcess>(database(), std::vector<std::string> {}, log());
    ASSERT_TRUE(server->started());
    std::mutex mutex;
    std::set<std::string> answered;
    std::atomic<bool> stop {false};
    std::vector<std::thread> posters;
    for (int t = 0; t < 3; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < 300 && !stop; ++i) {
                // Five posts an address, one post a poster.
                const Client client(
                    server->port(), "127.0." + std::to_string(20 + t) + "." + std::to_string(1 + i / 5));
                const std::string title = "kill-" + std::to_string(t) + "-" + std::to_string(i);
                const auto answer
                    = client.send(RequestKind::Execute, post(title, std::to_string(500000 + t * 1000 + i)));
                if (!answer)
                    return;
                if (*answer == "1") {
                    const std::lock_guard lock(mutex);
                    answered.insert(title);
                }
            }
        });
    }
    // Killed once a few dozen posts are in, while the posters go on.
    for (int i = 0; i < 1000; ++i) {
        {
            const std::lock_guard lock(mutex);
            if (answered.size() >= 30)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(server->stop(SIGKILL), 128 + SIGKILL);
    stop = true;
    for (auto &t : posters)
        t.join();
    ASSERT_FALSE(answered.empty());

    ql::gateway::Store::Options options;
    options.database = database();
    options.create = false;
    options.connections = 1;
    auto store = ql::gateway::Store::open(options, ql::engine::text::localNow());
    ASSERT_TRUE(store) << store.error();
    {
        auto db = (*store)->lease();
        auto check = db->prepare("PRAGMA integrity_check");
        ASSERT_TRUE(check && check->next());
        EXPECT_EQ(check->text(0), "ok");
        const auto stored = gatewaytest::storedTitles(*db);
        for (const auto &title : answered)
            EXPECT_TRUE(stored.count(title)) << title;
    }
    (*store).reset();

    GatewayProcess again(database(), {}, log());
    ASSERT_TRUE(again.started());
    EXPECT_EQ(Client(again.port()).send(RequestKind::Execute, post("after", "699999")), "1");
}

TEST_F(GatewayProcessTest, SigtermEndsCleanly)
{
    GatewayProcess server(database(), {}, log());
    ASSERT_TRUE(server.started());
    // One connection idle after an answer, one in the middle of its request line.
    const int idle = rawhttp::connectFrom("127.0.0.1", server.port());
    ASSERT_GE(idle, 0);
    ASSERT_TRUE(rawhttp::sendAll(idle, "GET /SSC/REved2.asp?a=3 HTTP/1.1\r\nHost: x\r\n\r\n"));
    char buffer[512];
    EXPECT_GT(::recv(idle, buffer, sizeof buffer, 0), 0);
    const int partial = rawhttp::connectFrom("127.0.0.1", server.port());
    ASSERT_TRUE(rawhttp::sendAll(partial, "GET /SSC/REv"));
    EXPECT_EQ(Client(server.port()).send(RequestKind::Execute, post("before stop", "611111")), "1");

    EXPECT_EQ(server.stop(SIGTERM), 0);
    ::close(idle);
    ::close(partial);
    EXPECT_NE(readBytes(log()).find("stopping on SIGTERM"), std::string::npos);
    // The last connection to close checkpoints the log into the file and removes it.
    EXPECT_FALSE(std::filesystem::exists(database() + "-wal"));
}
