// The client layer against the real qingluan-gateway on 127.0.0.1: the start's reads, the ad
// slots, the platform record and the board's list, reading, post and site copy, each as the
// values the windows and the CLI get, and a gateway that cannot be reached with its reason.

#include "gatewayprocess.h"
#include "silentserver.h"
#include "storetestutil.h"

#include "online/adslotsclient.h"
#include "online/boardclient.h"
#include "online/gatewayclients.h"
#include "online/platformrecord.h"
#include "online/startreads.h"

#include "gateway/board.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace ql;
namespace gw = engine::gateway;
using engine::text::gbk;
using engine::text::gbkToUtf8;

namespace {

// A fixed moment handed to the clients as "now". The clock test compares the server's answer
// against this value's formatted text, so a match would mean the local fallback was used.
const engine::text::DateTime kNow {2026, 12, 13, 8, 30, 0};

// Both the gateway address and the site address are set to the one base, so every client built
// from these settings talks to the process under test.
online::GatewayClients clientsAt(const std::string &baseUrl)
{
    engine::config::GatewaySettings settings = engine::config::defaultGatewaySettings();
    settings.url = settings.siteUrl = baseUrl;
    return online::GatewayClients(settings);
}

// Builds the board client from the three parts the clients hold: primary, secondary and board
// page, in that order.
online::BoardClient boardOf(const online::GatewayClients &clients)
{
    return {clients.primary(), clients.secondary(), clients.boardPage()};
}

// Title and content are encoded to GBK. The contact QQ defaults to a non-empty value, so a test
// passes "" only to reach the missing-contact refusal.
gw::PostDraft draft(std::string title, std::string content, std::string qq = "12345")
{
    return {gbk(title), gbk(content), "", qq};
}

} // namespace

class OnlineTest : public ::testing::Test {
protected:
    // The suite skips rather than fails when the gateway binary is absent. The clients are built
    // only after the process has started, because the base URL carries the port the process took.
    void SetUp() override
    {
        if (!GatewayProcess::available())
            GTEST_SKIP() << "qingluan-gateway is not built";
        m_server = std::make_unique<GatewayProcess>(database(), std::vector<std::string> {});
        ASSERT_TRUE(m_server->started());
        m_clients = std::make_unique<online::GatewayClients>(clientsAt(m_server->baseUrl()));
    }

    // One database file inside the scratch directory, shared by the running gateway and by
    // admin().
    std::string database() const { return (m_dir / "gateway.sqlite").string(); }

    // An operator's command on the running gateway's database.
    void admin(const std::string &command) const
    {
        // The binary and database paths are single-quoted. The command is not quoted, so the shell
        // splits it into words: "block add X" reaches the admin tool as three arguments. Output is
        // discarded, and only the exit code is checked.
        const std::string line
            = "'" + GatewayProcess::binaryPath() + "' admin --db '" + database() + "' " + command + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(line.c_str()), 0) << line;
    }

    // Members are destroyed in reverse order of declaration, so m_server stops the gateway before
    // m_dir removes the directory holding its database.
    ScratchDir m_dir;
    std::unique_ptr<GatewayProcess> m_server;
    std::unique_ptr<online::GatewayClients> m_clients;
};

TEST_F(OnlineTest, TheStartReadsTheSeededRecords)
{
    const online::StartReads reads(m_clients->primary());
    const auto clock = reads.clock(kNow);
    EXPECT_TRUE(clock.ok());
    EXPECT_NE(clock.value, engine::text::formatDateTimeText(kNow)); // the server's, not ours

    const auto pages = reads.pages();
    ASSERT_TRUE(pages.ok()) << pages.failure().text;
    EXPECT_EQ(pages.data().latestVersion, "2.2.1");
    ASSERT_EQ(pages.data().pages.size(), 4u);
    // rfind(prefix, 0) == 0 is a starts-with test: the first start page must lie under the
    // gateway's own /start/ path.
    EXPECT_EQ(pages.data().pages[0].rfind(m_server->baseUrl() + "/start/", 0), 0u);

    const auto config = reads.configuration();
    ASSERT_TRUE(config.ok()) << config.failure().text;
    EXPECT_EQ(gw::checkNumber(config.data().checkNumberText), 221);
    EXPECT_FALSE(config.data().adPage.empty());

    const auto platform = online::readPlatformRecord(m_clients->primary());
    ASSERT_TRUE(platform.ok()) << platform.failure().text;
    EXPECT_EQ(platform.data().home, m_server->baseUrl() + "/platform/index.html");
    EXPECT_EQ(platform.data().registration, m_server->baseUrl() + "/platform/register.html");
}

TEST_F(OnlineTest, TheSlotsFillWithTheirPicturesAndExpiredOnesAreVacant)
{
    const online::AdSlotsClient client(m_clients->primary(), m_clients->cookies());
    // Slot expiry is judged against this formatted "now", not against the machine's clock.
    const online::SlotLoad load = client.load(engine::text::formatDateTimeText(kNow));
    EXPECT_TRUE(load.adsRead);
    EXPECT_TRUE(load.failures.empty()) << load.failures.front().text;
    ASSERT_EQ(load.fills.size(), 24u);
    for (const online::SlotFill &fill : load.fills) {
        // The pointer difference gives the index, so the fill at index 0 must be slot 1 and the
        // slots must come back in order with none missing.
        EXPECT_EQ(fill.slot, static_cast<int>(&fill - load.fills.data()) + 1);
        EXPECT_EQ(fill.link.rfind(m_server->baseUrl(), 0), 0u) << fill.slot;
        // The seeded slots 5, 12, 17 and 22 have ended: no picture is fetched for them.
        const bool ended = fill.slot == 5 || fill.slot == 12 || fill.slot == 17 || fill.slot == 22;
        EXPECT_EQ(fill.vacant, ended) << fill.slot;
        // "GIF8" is the start of a GIF file's signature. Only slots still running get a fetched
        // picture.
        EXPECT_EQ(fill.picture.rfind("GIF8", 0) == 0, !ended) << fill.slot;
    }
}

TEST_F(OnlineTest, AGatewayThatCannotBeReachedGivesItsReason)
{
    // The port is read before reset() stops the gateway, so the new clients aim at a port that now
    // refuses connections.
    const int port = m_server->port();
    m_server.reset();
    const online::GatewayClients down = clientsAt("http://127.0.0.1:" + std::to_string(port));
    const std::string reason = "gateway 127.0.0.1:" + std::to_string(port) + ": connection refused";

    const online::StartReads reads(down.primary());
    const auto clock = reads.clock(kNow);
    EXPECT_EQ(clock.value, engine::text::formatDateTimeText(kNow)); // the local clock stands in
    // Even when the clock read fails it still yields a value, so callers always have a time to
    // show.
    ASSERT_FALSE(clock.ok());
    EXPECT_EQ(clock.failure->text, reason);
    // Every start read and the platform record report the same kind and the same text naming host,
    // port and cause.
    for (const net::Failure &failure : {reads.pages().failure(), reads.configuration().failure(),
             online::readPlatformRecord(down.primary()).failure()}) {
        EXPECT_EQ(failure.kind, net::FailureKind::Unreachable);
        EXPECT_EQ(failure.text, reason);
    }

    const online::SlotLoad slots = online::AdSlotsClient(down.primary(), down.cookies()).load("20261213083000");
    EXPECT_FALSE(slots.adsRead);
    EXPECT_TRUE(slots.fills.empty());
    ASSERT_EQ(slots.failures.size(), 2u);
    EXPECT_EQ(slots.failures[1].text, reason);

    const auto board = boardOf(down);
    const auto list = board.list();
    EXPECT_TRUE(list.value.empty());
    ASSERT_FALSE(list.ok());
    EXPECT_EQ(list.failure->text, reason);
    // With nothing listed, a post stops at its first check without a word to the gateway.
    const auto posted = board.post(list.value, draft("标题", "内容"), "123456789", kNow);
    ASSERT_TRUE(posted.value.refusal);
    EXPECT_EQ(gbkToUtf8(*posted.value.refusal), "信息读取失败，请刷新展示正常显示数据后再提交，或与管理人员联系处理！");
    // A client-side refusal is carried in the value. ok() stays true because no request failed.
    EXPECT_TRUE(posted.ok());
}

TEST_F(OnlineTest, TheBoardListsReadsAndCountsViews)
{
    const auto board = boardOf(*m_clients);
    const auto list = board.list();
    ASSERT_TRUE(list.ok()) << list.failure->text;
    // The seeded board holds five posts, with the two pinned ones listed first.
    ASSERT_EQ(list.value.size(), 5u);
    EXPECT_TRUE(list.value[0].pinned);
    EXPECT_TRUE(list.value[1].pinned);
    EXPECT_FALSE(list.value[2].pinned);
    EXPECT_EQ(gbkToUtf8(list.value[0].title), "青鸾计划通 2.2.1 使用说明");

    // A copy is taken before reading, so its view count is the count from before the read.
    const gw::BoardRow shown = list.value[2];
    const auto read = board.read(shown);
    ASSERT_TRUE(read.ok()) << read.failure->text;
    ASSERT_TRUE(read.value);
    EXPECT_EQ(read.value->title, shown.title);
    EXPECT_EQ(read.value->webAddress, m_clients->boardPage()); // the seeded post has none
    // Reading a post counts one view: a list that showed "7" must show 8 afterwards.
    EXPECT_EQ(std::stoll(board.list().value[2].views), std::stoll(shown.views) + 1);

    // An id absent from the seed gives no value and a NotRead failure, not an empty post.
    gw::BoardRow missing = shown;
    missing.id = "999999";
    const auto none = board.read(missing);
    EXPECT_FALSE(none.value);
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.failure->kind, net::FailureKind::NotRead);
}

TEST_F(OnlineTest, APostIsCheckedPublishedAndCopiedToTheSite)
{
    const auto board = boardOf(*m_clients);
    const std::string me = "123456789012";
    const auto rows = board.list().value;

    const auto noQq = board.post(rows, draft("标题", "内容", ""), me, kNow);
    ASSERT_TRUE(noQq.value.refusal);
    EXPECT_EQ(gbkToUtf8(*noQq.value.refusal), "发布的内容标题或发布的内容,或者发布联系QQ为必写项目！");

    // The block word is added through the operator tool on the live database. The very next post
    // containing it is refused without restarting the gateway.
    admin("block add 违禁");
    const auto blocked = board.post(rows, draft("标题", "这里有违禁的词"), me, kNow);
    ASSERT_TRUE(blocked.value.refusal);
    EXPECT_EQ(gbkToUtf8(*blocked.value.refusal), "你发布的信息存在系统屏蔽内容，提交失败！");

    // The content carries a CRLF line break, so it crosses the client and gateway with two lines.
    const gw::PostDraft post = draft("客户端层发布", "第一行 a\r\n第二行");
    const auto published = board.post(rows, post, me, kNow);
    EXPECT_FALSE(published.value.refusal);
    EXPECT_TRUE(published.value.published());
    EXPECT_TRUE(published.ok());
    const auto copied = board.copyToSite(post, kNow);
    EXPECT_EQ(copied.value, 1);
    EXPECT_TRUE(copied.ok());

    const auto after = board.list().value;
    // The new post sits at index 2, after the two pinned posts and ahead of the older unpinned
    // ones.
    ASSERT_EQ(after.size(), 6u);
    EXPECT_EQ(gbkToUtf8(after[2].title), "客户端层发布");
    // Handed the fresh list, the client refuses a second post itself. The last line of its message
    // names the title already submitted.
    const auto again = board.post(after, draft("又一条", "内容"), me, kNow);
    ASSERT_TRUE(again.value.refusal);
    EXPECT_EQ(gbkToUtf8(*again.value.refusal).substr(gbkToUtf8(*again.value.refusal).rfind('\n') + 1),
        "已提交标题：客户端层发布");

    // The same post past the client's checks: the gateway's own rule refuses it, and says so.
    const auto refused = board.post(rows, draft("又一条", "内容"), me, kNow);
    // The old rows do not show the new post, so the client's own check passes. The gateway then
    // refuses, and the result is a failure of kind Refused rather than a refusal value.
    EXPECT_FALSE(refused.value.published());
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.failure->kind, net::FailureKind::Refused);
}

// The program's conversations with the gateway (a board read of list and post, the start reads,
// the slots) each end within the clients' limit, however many requests they make of a gateway that
// accepts and never answers.
TEST(GatewayClients, EveryClientHandedOutEndsWithinTheConversationLimit)
{
    using namespace std::chrono_literals;
    // This server accepts connections but never answers. Each request can only end through the
    // clients' limit.
    const testservers::SilentServer silent;
    engine::config::GatewaySettings settings = engine::config::defaultGatewaySettings();
    settings.url = settings.siteUrl = "http://127.0.0.1:" + std::to_string(silent.port());
    online::GatewayClients clients(settings);
    // With the limit at 400 ms, both the board list and the start read must fail with text naming
    // that limit rather than hang.
    clients.setConversationLimit(400ms);
    const online::BoardClient board(clients.primary(), clients.secondary(), clients.boardPage());
    const auto rows = board.list();
    ASSERT_TRUE(rows.failure);
    EXPECT_NE(rows.failure->text.find("no answer within 400 ms"), std::string::npos) << rows.failure->text;
    const online::StartReads reads(clients.primary());
    const auto pages = reads.pages();
    ASSERT_FALSE(pages.ok());
    EXPECT_NE(pages.failure().text.find("no answer within 400 ms"), std::string::npos) << pages.failure().text;
}
