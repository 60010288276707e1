// The program's own gateway client (RemoteGateway over the request layer) against the real
// qingluan-gateway on 127.0.0.1: every configuration record, a post with its view count and
// site copy, and the refusals a client can meet.

#include "gatewayprocess.h"
#include "storetestutil.h"

#include "net/remotegateway.h"

#include "cipher/textcipher.h"
#include "gateway/protocol.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

namespace proto = ql::engine::gateway;
using ql::engine::text::gbk;
using ql::engine::text::gbkToUtf8;

namespace {

// Converts one cell of a reply from GBK to UTF-8, so the tests can compare it with plain UTF-8
// literals; rows and columns count from 1, so (1, 1) is the first row's first column.
std::string field(const ql::net::Reply<proto::QueryAnswer> &a, long long row, long long column)
{
    return gbkToUtf8(proto::answerField(a.value.rows, row, column));
}

} // namespace

// Each test starts its own gateway process on a new SQLite file in a scratch directory, so every
// test begins from the records a new store is seeded with.
class GatewayClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A build without the server binary skips these tests instead of failing them.
        if (!GatewayProcess::available())
            GTEST_SKIP() << "qingluan-gateway is not built";
        // The database file and the log both live in the scratch directory, so nothing carries
        // over from one test to the next.
        m_server = std::make_unique<GatewayProcess>(
            (m_dir / "gateway.sqlite").string(), std::vector<std::string> {}, (m_dir / "gateway.log").string());
        ASSERT_TRUE(m_server->started());
    }

    // Builds a client for one path. The URL path and the database name are chosen together because
    // the gateway answers -3 to a request that names the other path's database. A requestKey other
    // than the default makes every request unreadable to the server, which answers -2.
    ql::net::RemoteGateway gateway(bool secondary = false, int requestKey = proto::kDefaultRequestKey) const
    {
        ql::net::GatewayEndpoint endpoint;
        endpoint.url = m_server->baseUrl() + std::string(secondary ? proto::kSecondaryPath : proto::kPrimaryPath);
        endpoint.database = secondary ? proto::kSecondaryDatabase : proto::kPrimaryDatabase;
        endpoint.requestKey = requestKey;
        return ql::net::RemoteGateway(endpoint, m_cookies);
    }

    ScratchDir m_dir;
    std::unique_ptr<GatewayProcess> m_server;
    // One cookie jar is shared by every client the fixture builds, so primary and secondary
    // clients of a test send the same cookies.
    std::shared_ptr<ql::net::CookieJar> m_cookies = std::make_shared<ql::net::CookieJar>();
};

TEST_F(GatewayClientTest, EveryRecordTheProgramReads)
{
    const auto primary = gateway();
    // The server's clock comes back as 14 digits, in the same form as the 20260301120000 the
    // handler tests read.
    EXPECT_EQ(primary.serverTime().value.size(), 14u);
    EXPECT_EQ(primary.clientAddress().value, "127.0.0.1");

    const auto ad = primary.query(gbk("select * from 配置 where 版本='AD'"));
    ASSERT_EQ(ad.value.result, 1);
    EXPECT_EQ(field(ad, 1, 7), "2.2.1");
    // rfind with position 0 is a starts-with test: the page addresses must point back at this
    // server's own /start/ pages.
    EXPECT_EQ(field(ad, 1, 3).rfind(m_server->baseUrl() + "/start/", 0), 0u);
    EXPECT_EQ(primary.query(gbk("select * from 配置 where 版本='AD2'")).value.result, 1);
    // The same configuration record, read through the scrambled reply that the client must
    // unscramble with the response key.
    const auto one = primary.queryScrambled(gbk("select * from 配置 where id=1"));
    ASSERT_EQ(one.value.result, 1);
    EXPECT_EQ(field(one, 1, 2), "2.2.1");
    // Record 3 holds the block list, and it is empty in a newly seeded store.
    EXPECT_EQ(field(primary.query(gbk("select * from 配置 where id=3")), 1, 4), "");
    const auto platform = primary.query(gbk("select 信息 from 配置 where 版本='平台'"));
    ASSERT_EQ(platform.value.result, 1);
    EXPECT_EQ(field(platform, 1, 1).rfind(m_server->baseUrl() + "/platform/", 0), 0u);
    EXPECT_GE(primary.query(gbk("select  * from 广告 where 级别 > '0' order by 级别 desc")).value.result, 1);
}

TEST_F(GatewayClientTest, APostItsViewsAndItsSiteCopy)
{
    const auto primary = gateway();
    // The program doubles the quote inside a text it puts between quotes.
    const std::string insert = "Insert into 广告 (标题,内容,时间,发布人,级别,备注1,备注2,备注3) values ('"
        + ql::engine::cipher::EncodeText(gbk("客户端发布"), "") + "','"
        + ql::engine::cipher::EncodeText(gbk(std::string(300, 'x').substr(0, 240) + " it's"), "")
        + "','2026年1月1日','987654321','0','0','http://127.0.0.1/it''s','12345')";
    // An answer of 1 means the post was stored. The server's board rules then replace the time the
    // statement carried.
    ASSERT_EQ(primary.execute(gbk(insert)).value, 1);
    const auto recent = primary.query(gbk("select top 30 * from 广告 where 级别 < '1' order by id desc"));
    ASSERT_GE(recent.value.result, 1);
    EXPECT_EQ(field(recent, 1, 5), "987654321");
    // The doubled quote inside the stored text comes back as a single quote.
    EXPECT_EQ(field(recent, 1, 8), "http://127.0.0.1/it's");
    const std::string id = field(recent, 1, 1);
    // Counting one view; the query below finds the count of this new post raised from 0 to 1.
    EXPECT_EQ(primary.execute(gbk("update 广告 set 备注1='1' where  id=" + id)).value, 1);
    EXPECT_EQ(field(primary.query(gbk("Select * from 广告 where id=" + id)), 1, 7), "1");
    // The same poster again, while the first post is listed.
    EXPECT_EQ(primary.execute(gbk(insert)).value, -4);

    // The secondary path takes only site copies, and it reports the caller's address as the
    // primary one does.
    const auto site = gateway(true);
    EXPECT_EQ(site.clientAddress().value, "127.0.0.1");
    EXPECT_EQ(site.execute(gbk("insert into qqsys(name,jieshao,qunadmin,QQ,ip,leibie,yz,sf) values('客户端发布',"
                               "'a&nbsp;b<br>c','',12345,'127.0.0.1','20260101000000',1,'0')"))
                  .value,
        1);
}

// Refusal numbers reach the caller as the value of the reply: -3 for a statement the path does not
// allow, -4 for a post that breaks a board rule, and -2 for a request the server cannot read.
TEST_F(GatewayClientTest, RefusalsReachTheClientAsTheirNumbers)
{
    const auto primary = gateway();
    // The seeded statement with an added "or 1=1" no longer matches any allowed form.
    EXPECT_EQ(primary.query(gbk("select * from 配置 where id=1 or 1=1")).value.result, -3);
    EXPECT_EQ(primary.query(gbk("select * from qqsys where 版本='AD'")).value.result, -3);
    EXPECT_EQ(primary
                  .execute(gbk("Insert into 广告 (标题,内容,时间,发布人,级别,备注1,备注2,备注3) values ('"
                      + ql::engine::cipher::EncodeText("t", "") + "','" + ql::engine::cipher::EncodeText("c", "")
                      + "','x','123456','9','0','w','1')"))
                  .value,
        -4);
    // A statement of the primary path on the secondary one, and a request under another key.
    EXPECT_EQ(gateway(true).query(gbk("select * from 配置 where id=1")).value.result, -3);
    // Key 358 is not the server's request key, so the server cannot decode the body.
    EXPECT_EQ(gateway(false, 358).query(gbk("select * from 配置 where id=1")).value.result, -2);
}
