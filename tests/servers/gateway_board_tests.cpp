// The board rules the server enforces on a post, whatever the client checked, and the view
// count and site copy.

#include "gatewaytestutil.h"

#include "postchecks.h"

#include "gateway/boardrules.h"

#include <atomic>
#include <thread>

using namespace gatewaytest;
using proto::RequestKind;

namespace {

const std::string kRecent = "select top 30 * from 广告 where 级别 < '1' order by id desc";

std::string chars(std::size_t n, const std::string &one = "字")
{
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s += one;
    return s;
}

} // namespace

TEST_P(GatewayStores, APostIsListedWithTheServersTime)
{
    m_now = {2026, 3, 1, 9, 5, 0};
    ASSERT_EQ(execute(insertPost("新计划", "内容 'quoted'", "123456789")), 1);
    const auto recent = query(kRecent);
    ASSERT_GE(recent.result, 1);
    EXPECT_EQ(
        ql::engine::cipher::DecodeText(proto::answerField(recent.rows, 1, 2), ""), ql::engine::text::gbk("新计划"));
    EXPECT_EQ(ql::engine::cipher::DecodeText(proto::answerField(recent.rows, 1, 3), ""),
        ql::engine::text::gbk("内容 'quoted'"));
    EXPECT_EQ(field(recent, 1, 4), "2026年3月1日9时5分"); // not the time the statement carried
    EXPECT_EQ(field(recent, 1, 5), "123456789");
    EXPECT_EQ(field(recent, 1, 6), "0");
    EXPECT_EQ(field(recent, 1, 7), "0");
    const auto read = query("Select * from 广告 where id=" + field(recent, 1, 1));
    EXPECT_EQ(read.rows, std::vector<std::string> {recent.rows[0]});
}

TEST_P(GatewayStores, PostsWithFieldsTheProgramNeverSendsAreRefused)
{
    const std::string hiddenZero = ql::engine::cipher::EncodeText(std::string("ok\0bad", 6), "");
    const std::string cases[] = {
        insertPost("t", "c", "123456", "1"), // pinned by its own say
        insertPost("t", "c", "123456", "0", "5"), // views given
        insertPost("t", "c", "12"), // no identity
        insertPost("t", "c", "00-1a-2b-3c-4d-5e"),
        insertPost("t", "c", "123456 or 1"),
        insertPost("t", "c", "123456", "0", "0", ""), // no QQ number
        insertPost("t", "c", "123456", "0", "0", "12a"),
        insertPost(chars(ql::engine::gateway::kMaxTitleCharacters + 1), "c", "123456"),
        insertPost("t", chars(ql::engine::gateway::kMaxContentCharacters + 1), "123456"),
        insertPost("t", "c\x01", "123456"),
        "Insert into 广告 (标题,内容,时间,发布人,级别,备注1,备注2,备注3) values ('plain title','" + boardText("c")
            + "','t','123456','0','0','w','1')",
        "Insert into 广告 (标题,内容,时间,发布人,级别,备注1,备注2,备注3) values ('" + hiddenZero + "','"
            + boardText("c") + "','t','123456','0','0','w','1')",
        "Insert into 广告 (标题,内容,时间,发布人,级别,备注1,备注2,备注3) values ('','" + boardText("c")
            + "','t','123456','0','0','w','1')",
    };
    const long long before = postCount();
    for (const auto &sql : cases)
        EXPECT_EQ(execute(sql), -4) << sql;
    EXPECT_EQ(postCount(), before);
    // The limits themselves pass, and a hardware address is an identity.
    EXPECT_EQ(execute(insertPost(chars(ql::engine::gateway::kMaxTitleCharacters, "a"),
                  chars(ql::engine::gateway::kMaxContentCharacters), "123456")),
        1);
    EXPECT_EQ(execute(insertPost("t", "c", "00-1A-2B-3C-4D-5E"), "127.0.0.2"), 1);
}

TEST_P(GatewayStores, OnePostPerPosterWhileItIsListed)
{
    ASSERT_EQ(execute(insertPost("first", "c", "555555")), 1);
    EXPECT_EQ(execute(insertPost("second", "c", "555555"), "127.0.0.2"), -4);
    // Pinned, it stays listed for good.
    ASSERT_EQ(execute(insertPost("pinned", "c", "777777")), 1);
    {
        auto db = m_store->lease();
        ASSERT_TRUE(db->exec("UPDATE 广告 SET 级别=3 WHERE 发布人='777777'"));
    }
    // Thirty newer ordinary posts push the first one off the list (posters from other addresses,
    // five an hour each).
    for (int i = 0; i < ql::engine::gateway::kListedRecentPosts; ++i)
        ASSERT_EQ(execute(insertPost("p", "c", std::to_string(900000 + i)), "127.0.1." + std::to_string(i / 5)), 1);
    EXPECT_EQ(execute(insertPost("again", "c", "555555"), "127.0.2.1"), 1);
    EXPECT_EQ(execute(insertPost("again", "c", "777777"), "127.0.2.2"), -4);
}

TEST_P(GatewayStores, TheBlockListStopsPostersAndWords)
{
    {
        auto db = m_store->lease();
        ASSERT_TRUE(db->exec("UPDATE 配置 SET 内容='|$666666|$广告词|$spam|$形|$' WHERE id=3"));
    }
    // The client's match: 形 (D0 CE in GBK) stands in no text of 中文 (D6 D0 CE C4).
    EXPECT_EQ(execute(insertPost("中文", "c", "7654321"), "127.0.0.3"), 1);
    EXPECT_EQ(execute(insertPost("t", "c", "666666")), -4);
    EXPECT_EQ(execute(insertPost("含广告词的标题", "c", "123456")), -4);
    EXPECT_EQ(execute(insertPost("t", "some spam here", "123456")), -4);
    EXPECT_EQ(execute(insertPost("t", "Spam", "123456")), 1); // letter case counts
    // Empty items (the separators at both ends) block nothing.
    EXPECT_EQ(execute(insertPost("t", "c", "1234567"), "127.0.0.2"), 1);
    EXPECT_EQ(execute("insert into qqsys(name,jieshao,qunadmin,QQ,ip,leibie,yz,sf) values('spam','c','',1,'x',"
                      "'20260301120000',1,'0')",
                  kClient, true),
        -4);
}

TEST_P(GatewayStores, FivePostsPerAddressAnHour)
{
    for (int i = 0; i < ql::engine::gateway::kPostsPerHour; ++i)
        ASSERT_EQ(execute(insertPost("t", "c", std::to_string(100000 + i))), 1);
    EXPECT_EQ(execute(insertPost("t", "c", "200000")), -4);
    EXPECT_EQ(execute(insertPost("t", "c", "200000"), "127.0.0.2"), 1);
    m_now = ql::engine::text::addSeconds(m_now, 3600);
    EXPECT_EQ(execute(insertPost("t", "c", "200001")), 1);
}

TEST_P(GatewayStores, EveryReadingCountsOneView)
{
    ASSERT_EQ(execute(insertPost("t", "c", "123456")), 1);
    const std::string id = field(query(kRecent), 1, 1);
    const auto views = [&] { return field(query("Select * from 广告 where id=" + id), 1, 7); };
    // Two readers who both saw 0 count two views; a number far off counts one, never sets it.
    EXPECT_EQ(execute("update 广告 set 备注1='1' where  id=" + id), 1);
    EXPECT_EQ(execute("update 广告 set 备注1='1' where  id=" + id), 1);
    EXPECT_EQ(execute("update 广告 set 备注1='999999' where  id=" + id), 1);
    EXPECT_EQ(views(), "3");
    EXPECT_EQ(execute("update 广告 set 备注1='x' where  id=" + id), -4);
    EXPECT_EQ(execute("update 广告 set 备注1='' where  id=" + id), -4);
    EXPECT_EQ(views(), "3");
    EXPECT_EQ(execute("update 广告 set 备注1='1' where  id=99999"), 1); // gone: nothing to count
}

TEST_P(GatewayStores, SiteCopiesGoToTheSecondaryPathOnly)
{
    const std::string copy
        = "insert into qqsys(name,jieshao,qunadmin,QQ,ip,leibie,yz,sf) values('标题','a&nbsp;b<br>c',"
          "'http://127.0.0.1/x',10000,'10.9.9.9','20260301120000',1,'0')";
    EXPECT_EQ(execute(copy, "127.0.0.7", false), -3);
    EXPECT_EQ(execute(copy, "127.0.0.7", true), 1);
    auto db = m_store->lease();
    auto use = db->prepare("SELECT name,jieshao,qunadmin,QQ,ip,leibie,yz,sf FROM qqsys");
    ASSERT_TRUE(use);
    std::vector<ql::gateway::sql::Row> rows;
    ASSERT_TRUE(use->rows(rows, 10));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0],
        (ql::gateway::sql::Row {
            "标题", "a&nbsp;b<br>c", "http://127.0.0.1/x", "10000", "127.0.0.7", "20260301120000", "1", "0"}));
}

// Two posts of one poster at the same moment: the rules and the insert share a transaction, so
// exactly one gets in.
TEST_P(GatewayStores, SimultaneousPostsOfOnePosterLetOneIn)
{
    for (int round = 0; round < 5; ++round) {
        const std::string poster = std::to_string(300000 + round);
        std::atomic<int> done {0};
        auto post = [&](const std::string &client) {
            if (execute(insertPost("t", "c", poster), client) == 1)
                ++done;
        };
        std::thread a(post, "127.0.3." + std::to_string(round));
        std::thread b(post, "127.0.4." + std::to_string(round));
        a.join();
        b.join();
        EXPECT_EQ(done.load(), 1) << poster;
    }
}
