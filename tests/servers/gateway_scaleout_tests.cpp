// Two real gateway processes on one PostgreSQL database, as an operator runs them behind one
// address: tokens good at either, the board's rules held across both, and one process killed
// in the middle of the load while the other goes on.

#include "gatewayhttp.h"
#include "gatewayprocess.h"
#include "gatewaytestutil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

using gatewayhttp::Client;
using gatewayhttp::post;
using ql::engine::gateway::RequestKind;

namespace {

const std::string kRecent = "select top 30 * from 广告 where 级别 < '1' order by id desc";

} // namespace

class GatewayPairTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(GatewayProcess::available()) << "qingluan-gateway is not built";
        m_database = gatewaytest::newDatabase(ql::gateway::sql::Backend::Postgres, m_dir.dir());
        // Both start at once on the new database: one sets it up, the other waits and finds it
        // ready.
        std::vector<std::thread> starting;
        for (int i = 0; i < 2; ++i)
            starting.emplace_back([this, i] {
                m_servers[i] = std::make_unique<GatewayProcess>(m_database, std::vector<std::string> {"--threads", "4"},
                    (m_dir / ("gateway" + std::to_string(i) + ".log")).string());
            });
        for (auto &t : starting)
            t.join();
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(m_servers[i]->started()) << "gateway " << i;
        EXPECT_EQ(query(0, "select * from 配置 where 版本='AD'").result, 1);
    }

    int port(int i) const { return m_servers[i % 2]->port(); }

    // Rows of a query asked at `server`, in the program's own form.
    ql::engine::gateway::QueryAnswer query(int server, const std::string &sql) const
    {
        const auto answer = Client(port(server)).send(RequestKind::Query, sql);
        return ql::engine::gateway::readQueryAnswer(answer.value_or("-9"));
    }

    ScratchDir m_dir;
    std::string m_database;
    std::unique_ptr<GatewayProcess> m_servers[2];
};

// A token is good at the other process too, and once only, wherever it is used again.
TEST_F(GatewayPairTest, ATokenOfOneProcessServesOnceAtEither)
{
    const auto token = Client(port(0)).get(gatewayhttp::kPrimary + "?a=5");
    ASSERT_TRUE(token && token->status == 200);
    const std::string body = ql::engine::gateway::requestBody(RequestKind::Query, ql::engine::gateway::kPrimaryDatabase,
        ql::engine::text::gbk("select * from 配置 where id=1"), token->body, "2",
        ql::engine::gateway::kDefaultRequestKey, 321);
    const auto first = rawhttp::request("127.0.0.1", port(1), "POST", gatewayhttp::kPrimary, body);
    ASSERT_TRUE(first);
    EXPECT_EQ(ql::engine::gateway::readQueryAnswer(first->body).result, 1);
    for (int server : {0, 1}) {
        const auto again = rawhttp::request("127.0.0.1", port(server), "POST", gatewayhttp::kPrimary, body);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->body, "-1") << server;
    }
}

// Many clients post as one poster at once through both processes (each fetching its token at
// the other one): exactly one post is listed. Views counted through both add up exactly.
TEST_F(GatewayPairTest, BoardRulesHoldAcrossProcesses)
{
    constexpr int kClients = 16;
    for (int round = 0; round < 3; ++round) {
        const std::string poster = std::to_string(400000 + round);
        std::atomic<int> accepted {0};
        std::atomic<int> refused {0};
        std::vector<std::thread> clients;
        for (int c = 0; c < kClients; ++c)
            clients.emplace_back([&, c] {
                // One address per client: the hourly limit is not what stops them.
                const Client client(
                    port(c), "127.1." + std::to_string(round) + "." + std::to_string(c + 1), port(c + 1));
                const auto answer = client.send(RequestKind::Execute, post("同一人", poster));
                if (answer == "1")
                    ++accepted;
                else if (answer == "-4")
                    ++refused;
            });
        for (auto &t : clients)
            t.join();
        EXPECT_EQ(accepted.load(), 1) << poster;
        EXPECT_EQ(refused.load(), kClients - 1) << poster;
        const auto listed = query(round, kRecent);
        int mine = 0;
        for (long long r = 1; r <= listed.result; ++r)
            mine += ql::engine::gateway::answerField(listed.rows, r, 5) == poster;
        EXPECT_EQ(mine, 1) << poster;
    }

    const std::string id = ql::engine::gateway::answerField(query(0, kRecent).rows, 1, 1);
    constexpr int kReaders = 8, kReadings = 25;
    std::atomic<int> counted {0};
    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r)
        readers.emplace_back([&, r] {
            for (int i = 0; i < kReadings; ++i)
                if (Client(port(r + i), "127.2.0." + std::to_string(r + 1), port(r + i + 1))
                        .send(RequestKind::Execute, "update 广告 set 备注1='1' where  id=" + id)
                    == "1")
                    ++counted;
        });
    for (auto &t : readers)
        t.join();
    EXPECT_EQ(counted.load(), kReaders * kReadings);
    const auto read = query(1, "Select * from 广告 where id=" + id);
    ASSERT_EQ(read.result, 1);
    EXPECT_EQ(ql::engine::gateway::answerField(read.rows, 1, 7), std::to_string(kReaders * kReadings));
}

// Posters spread over both processes; one is killed once a few dozen posts are in. The other
// serves on (posters of the dead one move to it), and every post that was answered "1" is in
// the database.
TEST_F(GatewayPairTest, AKilledProcessLeavesTheOtherServingAndNoAnsweredPostLost)
{
    std::mutex mutex;
    std::set<std::string> answered;
    std::atomic<bool> killed {false};
    std::atomic<int> answeredAfterKill {0};
    std::vector<std::thread> posters;
    for (int t = 0; t < 6; ++t) {
        posters.emplace_back([&, t] {
            int server = t;
            for (int i = 0; i < 120; ++i) {
                // Five posts an address, one post a poster.
                const std::string source = "127.3." + std::to_string(t) + "." + std::to_string(1 + i / 5);
                const std::string title = "kill-" + std::to_string(t) + "-" + std::to_string(i);
                auto answer = Client(port(server), source)
                                  .send(RequestKind::Execute, post(title, std::to_string(600000 + t * 1000 + i)));
                if (!answer && killed) {
                    server = 1; // the survivor
                    continue;
                }
                if (answer == "1") {
                    const std::lock_guard lock(mutex);
                    answered.insert(title);
                    if (killed)
                        ++answeredAfterKill;
                }
            }
        });
    }
    for (int i = 0; i < 1000; ++i) {
        {
            const std::lock_guard lock(mutex);
            if (answered.size() >= 40)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(m_servers[0]->stop(SIGKILL), 128 + SIGKILL);
    killed = true;
    for (auto &t : posters)
        t.join();
    EXPECT_GT(answeredAfterKill.load(), 0);

    ql::gateway::Store::Options options;
    options.database = m_database;
    options.create = false;
    options.connections = 1;
    auto store = ql::gateway::Store::open(options, ql::engine::text::localNow());
    ASSERT_TRUE(store) << store.error();
    auto db = (*store)->lease();
    const auto stored = gatewaytest::storedTitles(*db);
    for (const auto &title : answered)
        EXPECT_TRUE(stored.count(title)) << title;
    EXPECT_EQ(Client(port(1), "127.3.9.9").send(RequestKind::Execute, post("after", "699999")), "1");
}
