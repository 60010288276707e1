// The operator's commands: their effect as the program then reads it, and exit code 2 with one
// line for every input they cannot take.

#include "gatewaytestutil.h"

#include "admin.h"

#include <sstream>

using namespace gatewaytest;

namespace {

// One in-process run of the operator tool: its exit code and the text of each stream.
struct AdminRun {
    int code;
    std::string out;
    std::string err;
};

} // namespace

class GatewayAdmin : public GatewayStores {
protected:
    // The fixture's database is put in front of the words, and adminMain is called directly with
    // string streams, so the tool runs in-process on each backend.
    AdminRun admin(std::vector<std::string> words)
    {
        words.insert(words.begin(), {"--db", m_database});
        std::ostringstream out, err;
        const int code = adminMain(words, out, err);
        return {code, out.str(), err.str()};
    }
};

TEST_P(GatewayAdmin, ConfigShowAndSet)
{
    // The show output is tab-separated lines of record, field name and value.
    const AdminRun shown = admin({"config", "show"});
    ASSERT_EQ(shown.code, 0) << shown.err;
    EXPECT_NE(shown.out.find("AD\t最新版本\t2.2.1\n"), std::string::npos);
    EXPECT_NE(shown.out.find("3\t内容\t\n"), std::string::npos);
    EXPECT_NE(shown.out.find("平台\t信息\thttp://"), std::string::npos);

    // A record is chosen by its version name or its id, and a field by its name or its number. A
    // typed \r\n becomes a real CR LF in the store, and show writes it back escaped.
    ASSERT_EQ(admin({"config", "set", "AD", "最新版本", "2.2.2"}).code, 0);
    EXPECT_EQ(field(query("select * from 配置 where 版本='AD'"), 1, 7), "2.2.2");
    ASSERT_EQ(admin({"config", "set", "1", "4", "第一行\\r\\n第二行"}).code, 0);
    EXPECT_EQ(field(query("select * from 配置 where id=1"), 1, 4), "第一行\r\n第二行");
    ASSERT_EQ(admin({"config", "set", "平台", "信息", "a|b|c|d"}).code, 0);
    EXPECT_EQ(field(query("select 信息 from 配置 where 版本='平台'"), 1, 1), "a|b|c|d");
    EXPECT_NE(admin({"config", "show"}).out.find("1\t内容\t第一行\\r\\n第二行\n"), std::string::npos);
}

TEST_P(GatewayAdmin, BadInputExitsTwoWithOneLine)
{
    // Every entry must exit 2 with exactly one line on the error stream, whichever check rejects
    // it.
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"config"},
        {"config", "drop"},
        {"config", "set", "AD", "最新版本"},
        {"config", "set", "AD3", "最新版本", "x"},
        {"config", "set", "2", "最新版本", "x"},
        {"config", "set", "AD", "id", "x"},
        {"config", "set", "AD", "8", "x"},
        {"config", "set", "AD", "1", "x"},
        {"config", "set", "AD2", "版本", "AD"}, // two AD records: the program would read neither
        {"post", "pin", "1", "1000"},
        {"post", "pin", "1", "-1"},
        {"post", "pin", "x", "1"},
        {"post", "pin", "99999", "1"},
        {"post", "delete", "99999"},
        {"block", "add", ""},
        {"block", "add", "a|$b"},
        {"block", "remove", "never-added"},
        {"--verbose", "config", "show"},
    };
    for (const auto &words : bad) {
        const AdminRun r = admin(words);
        EXPECT_EQ(r.code, 2) << testing::PrintToString(words);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    // The refused rename wrote nothing: record AD2 still carries its own version.
    EXPECT_EQ(field(query("select * from 配置 where 版本='AD2'"), 1, 2), "AD2");

    std::ostringstream out, err;
    // A database path that does not exist is an error, not an empty store the tool would create.
    const std::string missing = (m_dir / "missing.sqlite").string();
    EXPECT_EQ(adminMain({"--db", missing, "config", "show"}, out, err), 2);
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_P(GatewayAdmin, PostsArePinnedListedAndDeleted)
{
    // The newest unpinned post's id is taken from a listing query. Pinning it at level 5 must put
    // it first among the pinned posts.
    ASSERT_EQ(execute(insertPost("待置顶", "内容", "123456")), 1);
    const std::string id = field(query("select top 30 * from 广告 where 级别 < '1' order by id desc"), 1, 1);
    ASSERT_EQ(admin({"post", "pin", id, "5"}).code, 0);
    const auto pinned = query("select  * from 广告 where 级别 > '0' order by 级别 desc");
    EXPECT_EQ(field(pinned, 1, 1), id);
    const AdminRun listed = admin({"post", "list"});
    // The listing line begins with the id and then the level.
    EXPECT_EQ(listed.out.rfind(id + "\t5\t0\t", 0), 0u) << listed.out;
    EXPECT_NE(listed.out.find("\t123456\t待置顶\t内容\n"), std::string::npos);

    ASSERT_EQ(admin({"post", "delete", id}).code, 0);
    // After the delete, the lookup finds no rows.
    EXPECT_EQ(query("Select * from 广告 where id=" + id).result, 0);
}

TEST_P(GatewayAdmin, TheBlockListIsKeptInRecordThree)
{
    ASSERT_EQ(admin({"block", "add", "坏词"}).code, 0);
    ASSERT_EQ(admin({"block", "add", "654321"}).code, 0);
    // Adding a word already listed still exits 0 and leaves one copy. Entries are joined with
    // "|$".
    EXPECT_EQ(admin({"block", "add", "坏词"}).code, 0);
    EXPECT_EQ(field(query("select * from 配置 where id=3"), 1, 4), "坏词|$654321");
    // The gateway refuses with -4 whether the listed text is in the title or is the contact number
    // itself.
    EXPECT_EQ(execute(insertPost("有坏词", "c", "123456")), -4);
    EXPECT_EQ(execute(insertPost("t", "c", "654321")), -4);
    ASSERT_EQ(admin({"block", "remove", "坏词"}).code, 0);
    EXPECT_EQ(field(query("select * from 配置 where id=3"), 1, 4), "654321");
    EXPECT_EQ(execute(insertPost("有坏词", "c", "123456")), 1);
}

// Every GatewayAdmin test runs once on SQLite and once on PostgreSQL.
INSTANTIATE_TEST_SUITE_P(
    Stores, GatewayAdmin, ::testing::Values(sql::Backend::Sqlite, sql::Backend::Postgres), backendName);

// An SQLite store copied into PostgreSQL reads the same there, ids and view counts included,
// and a new post takes an id never given before; a database that already holds a gateway
// database, or the wrong kinds of store, are left as they are.
TEST_F(GatewayTest, MigrateCopiesAnSqliteStoreIntoPostgresql)
{
    ASSERT_EQ(execute(insertPost("迁移", "内容", "123456")), 1);
    ASSERT_EQ(execute(insertPost("删掉", "内容", "234567")), 1);
    const auto recent = query("select top 30 * from 广告 where 级别 < '1' order by id desc");
    const std::string deleted = field(recent, 1, 1), kept = field(recent, 2, 1);
    // One post is marked and another deleted, so the copy must keep a changed field and carry no
    // deleted row.
    ASSERT_EQ(execute("update 广告 set 备注1='1' where  id=" + kept), 1);
    std::ostringstream out, err;
    ASSERT_EQ(adminMain({"--db", m_database, "post", "delete", deleted}, out, err), 0) << err.str();
    const auto before = query("select top 30 * from 广告 where 级别 < '1' order by id desc");

    const std::string target = newDatabase(sql::Backend::Postgres, m_dir.dir());
    // The source is named with a sqlite: prefix. A second migrate into the now-filled target, or
    // one from the target into itself, exits 2.
    ASSERT_EQ(adminMain({"--db", "sqlite:" + m_database, "migrate", target}, out, err), 0) << err.str();
    EXPECT_EQ(adminMain({"--db", m_database, "migrate", target}, out, err), 2);
    EXPECT_EQ(adminMain({"--db", target, "migrate", target}, out, err), 2);
    const std::string empty = newDatabase(sql::Backend::Postgres, m_dir.dir());
    // A PostgreSQL database with no gateway records is refused by ordinary commands too.
    EXPECT_EQ(adminMain({"--db", empty, "config", "show"}, out, err), 2);

    // The fixture's store, tokens and gateway are reopened on the target, so the following queries
    // read the copied data.
    m_store.reset();
    Store::Options o;
    o.database = target;
    o.connections = 1;
    m_store = std::move(*Store::open(o, m_now));
    m_tokens = std::move(*StoredTokens::open(*m_store));
    m_gateway = std::make_unique<Gateway>(
        *m_store, *m_tokens, m_site, GatewayOptions {proto::kDefaultRequestKey, proto::kDefaultResponseKey});
    EXPECT_EQ(query("select top 30 * from 广告 where 级别 < '1' order by id desc").rows, before.rows);
    EXPECT_EQ(query("select * from 配置 where 版本='AD'").result, 1);
    EXPECT_EQ(execute(insertPost("新的", "内容", "345678"), "127.0.0.2"), 1);
    const std::string next = field(query("select top 30 * from 广告 where 级别 < '1' order by id desc"), 1, 1);
    // The new id is above the deleted one, so an id removed before the copy is never handed out
    // again.
    EXPECT_GT(std::stoll(next), std::stoll(deleted));
}

TEST(GatewayAdminLines, EscapedValuesComeBackWhole)
{
    // Each case has a character the line format must escape: tab, CR LF, a backslash, a literal
    // "\n" and a trailing backslash.
    for (const std::string text : {"", "a\tb", "a\r\nb", "back\\slash", "\\n literally", "end\\"})
        EXPECT_EQ(unescapeLine(escapeLine(text)), text) << text;
}
