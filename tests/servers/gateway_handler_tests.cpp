// The gateway's request handling without sockets: the GET answers, the seeded records as the
// program reads them, tokens, every refusal, and the site's files.

#include "gatewaytestutil.h"

#include "seed.h"
#include "text/number.h"
#include "text/texts.h"

#include <filesystem>
#include <set>

using namespace gatewaytest;
using proto::RequestKind;

namespace {

// Returns every piece between separators and keeps the empty ones. "a||b" split at '|' gives {"a",
// "", "b"}, text with no separator gives one piece, and empty text gives {""}.
std::vector<std::string> split(const std::string &text, char at)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Each separator found closes the piece before it, and the search resumes one past it.
    for (std::size_t found; (found = text.find(at, start)) != std::string::npos; start = found + 1)
        parts.push_back(text.substr(start, found - start));
    // The text after the last separator is always added, which is why "a|" gives two pieces.
    parts.push_back(text.substr(start));
    return parts;
}

} // namespace

TEST_P(GatewayStores, ClockAddressAndTokens)
{
    // Request kind "3" returns the fixture's fixed clock as 14 digits.
    EXPECT_EQ(get("3").body, "20260301120000");
    // Kind "4" echoes the caller's address, on the secondary path as well.
    EXPECT_EQ(get("4", "127.0.0.9").body, "127.0.0.9");
    EXPECT_EQ(get("4", "127.0.0.9", proto::kSecondaryPath).body, "127.0.0.9");
    // Fifty tokens in a row must each be at least 16 letters or digits long, and all of them must
    // differ.
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const std::string t = token();
        EXPECT_GE(t.size(), 16u);
        EXPECT_EQ(
            t.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"), std::string::npos);
        seen.insert(t);
    }
    EXPECT_EQ(seen.size(), 50u);
    // An unknown request kind, or a GET with no kind, is a bad request. Any method other than
    // those served gets 405.
    EXPECT_EQ(get("6").status, 400);
    EXPECT_EQ(request("GET", std::string(proto::kPrimaryPath), {}, {}).status, 400);
    EXPECT_EQ(request("PUT", "/index.html", {}, "x").status, 405);
}

// Every record the program reads, read as the program reads it.
TEST_P(GatewayStores, SeededRecordsAreWhatTheProgramNeeds)
{
    const auto ad = query("select * from 配置 where 版本='AD'");
    ASSERT_EQ(ad.result, 1);
    EXPECT_EQ(field(ad, 1, 7), std::string(kProgramVersion));
    // Column 3 holds four page addresses joined by '|'. Each must start with the public URL, and
    // its path before any '?' must be a file of the site folder.
    const auto pages = split(field(ad, 1, 3), '|');
    ASSERT_EQ(pages.size(), 4u);
    for (const auto &page : pages) {
        ASSERT_EQ(page.rfind(kPublicUrl, 0), 0u) << page;
        EXPECT_TRUE(m_site.file(split(page.substr(kPublicUrl.size()), '?')[0])) << page;
    }
    // Column 5 is empty.
    EXPECT_EQ(field(ad, 1, 5), ""); // no notice box at every start

    const auto ad2 = query("select * from 配置 where 版本='AD2'");
    ASSERT_EQ(ad2.result, 1);
    // Column 4 of AD and AD2 together hold 24 entries of the form link#picture#expiry, joined by
    // '|'.
    const auto entries = split(field(ad, 1, 4) + "|" + field(ad2, 1, 4), '|');
    ASSERT_EQ(entries.size(), 24u);
    const auto remoteClock = *ql::engine::text::parseDateTimeText(get("3").body);
    int vacant = 0;
    for (const auto &entry : entries) {
        const auto parts = split(entry, '#');
        ASSERT_EQ(parts.size(), 3u) << entry;
        const auto expiry = ql::engine::text::parseDateTimeText(parts[2]);
        ASSERT_TRUE(expiry) << entry;
        // Adds 1 for each entry whose expiry lies before the server's clock. The seed must include
        // both expired and running entries, so the count is neither 0 nor 24.
        vacant += ql::engine::text::toSeconds(remoteClock) > ql::engine::text::toSeconds(*expiry);
        for (const auto &address : {parts[0], parts[1]}) {
            ASSERT_EQ(address.rfind(kPublicUrl, 0), 0u) << address;
            EXPECT_TRUE(m_site.file(split(address.substr(kPublicUrl.size()), '?')[0])) << address;
        }
        // The picture part of each entry must be served as a real GIF.
        const auto picture = m_site.file(parts[1].substr(kPublicUrl.size()));
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->contentType, "image/gif");
        EXPECT_EQ(picture->body.substr(0, 6), "GIF89a");
    }
    EXPECT_GT(vacant, 0);
    EXPECT_LT(vacant, 24);

    // Read scrambled, as the program reads it; its check number is the version without dots.
    const auto one = proto::readScrambledAnswer(
        send(RequestKind::ScrambledQuery, "select * from 配置 where id=1").body, proto::kDefaultResponseKey);
    ASSERT_EQ(one.result, 1);
    // The check number is column 2 with its dots removed: "2.2.1" becomes 221, which passes the
    // minimum of 9.
    EXPECT_GE(ql::engine::text::textToWhole(ql::engine::text::removeAll(proto::answerField(one.rows, 1, 2), ".")), 9);
    EXPECT_FALSE(field(one, 1, 4).empty());
    // Columns 5 and 7 of record 1 must name files the site serves.
    for (int f : {5, 7})
        EXPECT_TRUE(m_site.file(field(one, 1, f).substr(kPublicUrl.size()))) << f;

    // Record 3, the block list, is seeded empty.
    const auto blocks = query("select * from 配置 where id=3");
    ASSERT_EQ(blocks.result, 1);
    EXPECT_EQ(field(blocks, 1, 4), "");

    const auto platform = query("select 信息 from 配置 where 版本='平台'");
    ASSERT_EQ(platform.result, 1);
    // The platform record holds four items joined by '|'. The first three must be site files; the
    // fourth is not checked.
    const auto items = split(field(platform, 1, 1), '|');
    ASSERT_EQ(items.size(), 4u);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(m_site.file(items[static_cast<std::size_t>(i)].substr(kPublicUrl.size()))) << items[i];

    // Pinned posts first, highest level first; their texts decode under the empty key.
    const auto pinned = query("select  * from 广告 where 级别 > '0' order by 级别 desc");
    // The seeded pinned posts come in descending level, 2 before 1.
    ASSERT_GE(pinned.result, 2);
    EXPECT_EQ(field(pinned, 1, 6), "2");
    EXPECT_EQ(field(pinned, 2, 6), "1");
    EXPECT_FALSE(ql::engine::cipher::DecodeText(proto::answerField(pinned.rows, 1, 2), "").empty());
    const auto recent = query("select top 30 * from 广告 where 级别 < '1' order by id desc");
    ASSERT_GE(recent.result, 2);
    // The recent list is ordered by id, newest first.
    EXPECT_GT(std::stoll(field(recent, 1, 1)), std::stoll(field(recent, 2, 1)));
    EXPECT_EQ(proto::answerField(recent.rows, 1, 9), "10000");
    // answerField gives "-2" for a column past the end of the row.
    EXPECT_EQ(proto::answerField(recent.rows, 1, 10), "-2"); // nine columns, no more
}

TEST_P(GatewayStores, ScrambledAnswersNeedTheResponseKey)
{
    const std::string sql = "select * from 配置 where 版本='AD'";
    const std::string scrambled = send(RequestKind::ScrambledQuery, sql).body;
    // Read with the right response key, the scrambled answer carries the same rows as the plain
    // one. With a key one off, the rows come out different.
    EXPECT_EQ(proto::readScrambledAnswer(scrambled, proto::kDefaultResponseKey).rows, query(sql).rows);
    EXPECT_NE(proto::readScrambledAnswer(scrambled, proto::kDefaultResponseKey + 1).rows, query(sql).rows);
}

TEST_P(GatewayStores, TokensServeOneRequestWithinFiveMinutes)
{
    const std::string sql = "select * from 配置 where id=1";
    const std::string t = token();
    const std::string first = body(RequestKind::Query, sql, t);
    // The primary path is given by its literal text here. A good token is accepted once.
    EXPECT_EQ(proto::readQueryAnswer(request("POST", "/SSC/REved2.asp", {}, first).body).result, 1);
    EXPECT_EQ(request("POST", "/SSC/REved2.asp", {}, first).body, "-1"); // the same token again
    // An empty token, and a token of the right look that was never issued, are both refused with
    // -1.
    EXPECT_EQ(request("POST", "/SSC/REved2.asp", {}, body(RequestKind::Query, sql, "")).body, "-1");
    EXPECT_EQ(request("POST", "/SSC/REved2.asp", {}, body(RequestKind::Query, sql, "AAAAAAAAAAAAAAAAAAAA")).body, "-1");

    // Both tokens are issued at the same moment. The one used 300 seconds later is still good; the
    // one used at 301 seconds has expired.
    const std::string late = token();
    const std::string inTime = token();
    m_now = ql::engine::text::addSeconds(m_now, 300);
    EXPECT_EQ(proto::readQueryAnswer(request("POST", "/SSC/REved2.asp", {}, body(RequestKind::Query, sql, inTime)).body)
                  .result,
        1);
    m_now = ql::engine::text::addSeconds(m_now, 1);
    EXPECT_EQ(request("POST", "/SSC/REved2.asp", {}, body(RequestKind::Query, sql, late)).body, "-1");
}

// Issuing stores nothing; what a process keeps are the used tokens, until they expire.
TEST(GatewayTokens, TheBookKeepsUsedTokensUntilTheyExpire)
{
    // This test uses a book with a 300-second lifetime and room for three used tokens, as the
    // checks below bear out.
    TokenBook book({300, 3});
    std::vector<std::string> issued;
    for (int i = 0; i < 4; ++i)
        issued.push_back(book.issue("a", 0));
    EXPECT_EQ(book.size(), 0u);
    for (int i = 0; i < 3; ++i) {
        // Each token is redeemed once at second 10; a second use of the same token fails.
        EXPECT_TRUE(book.redeem(issued[static_cast<std::size_t>(i)], 10)) << i;
        EXPECT_FALSE(book.redeem(issued[static_cast<std::size_t>(i)], 10)) << i;
    }
    EXPECT_FALSE(book.redeem(issued[3], 10)); // as many used tokens as it keeps, none expired
    // Another process's token, or one changed in any place, is no token of this book.
    TokenBook other;
    std::string changed = issued[3];
    // Changes a single character in the middle of an otherwise good token.
    changed[12] = changed[12] == 'A' ? 'B' : 'A';
    // A token from another book, a changed token and a cut-down token are all refused.
    for (const std::string &forged : {other.issue("a", 0), changed, issued[3].substr(0, 20)})
        EXPECT_FALSE(book.redeem(forged, 10)) << forged;
    // Expiry makes room again.
    EXPECT_TRUE(book.redeem(book.issue("b", 200), 301));
    // At second 301, the three tokens used at second 10 have expired: each was issued at 0, with
    // the 300-second lifetime. Only the new one stays in the book.
    EXPECT_EQ(book.size(), 1u);
}

// Behind a trusted proxy, 200 addresses fetch a thousand tokens each within the same second;
// then a client who never asked before still gets a token and posts with it.
TEST_F(GatewayTest, ATokenFloodFromManyAddressesLeavesNoClientWithoutToken)
{
    Gateway behindProxy(*m_store, *m_tokens, m_site,
        GatewayOptions {proto::kDefaultRequestKey, proto::kDefaultResponseKey, 64 * 1024, {"10.0.0.1"}});
    const QueryArguments tokenQuery {{"a", "5"}};
    const auto fromClient = [&](const std::string &method, const QueryArguments &query, const std::string &body,
                                const std::string &client) {
        // The proxy is the socket peer, and the header names the client.
        const ql::servers::HttpFields headers {{"X-Forwarded-For", client}};
        const ql::servers::HttpRequest http {method, proto::kPrimaryPath, query, headers, body, "10.0.0.1"};
        return serveHttp(behindProxy, http, m_now);
    };
    // 200 addresses times 1000 requests each is 200,000 token fetches, all at the same fixture
    // time. Every one must succeed.
    for (int address = 0; address < 200; ++address) {
        const std::string client = "198.51." + std::to_string(address / 100) + "." + std::to_string(address % 100);
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(fromClient("GET", tokenQuery, {}, client).status, 200) << client << " " << i;
    }
    // A client that never asked before gets a token after the flood, and the token works.
    const auto fresh = fromClient("GET", tokenQuery, {}, "203.0.113.77");
    ASSERT_EQ(fresh.status, 200);
    const auto posted
        = fromClient("POST", {}, body(RequestKind::Query, "select * from 配置 where id=1", fresh.body), "203.0.113.77");
    EXPECT_EQ(proto::readQueryAnswer(posted.body).result, 1);
}

// Every refusal answers its number and changes nothing.
TEST_P(GatewayStores, RefusalsAnswerTheirNumberAndChangeNothing)
{
    const std::string select = "select * from 配置 where id=1";
    const std::string post = insertPost("标题", "内容", "123456");
    // The post count before the cases, compared again after them.
    const long long posts = postCount();
    struct Case {
        std::string body;
        std::string path;
        std::string answer;
    };
    const std::string primary(proto::kPrimaryPath), secondary(proto::kSecondaryPath);
    // Every body except the malformed payloads carries its own fresh token. Each refusal therefore
    // comes from the case itself and not from a used token.
    const Case cases[] = {
        // the database name of the other path, or none that exists
        {body(RequestKind::Query, select, token(), proto::kSecondaryDatabase), primary, "-3"},
        {body(RequestKind::Query, select, token(), "main"), primary, "-3"},
        // a statement of the other path
        {body(RequestKind::Query, select, token(), proto::kSecondaryDatabase), secondary, "-3"},
        // rows asked of an execute, an execute asked for rows
        {body(RequestKind::Execute, select, token()), primary, "-3"},
        {body(RequestKind::Query, post, token()), primary, "-3"},
        {body(RequestKind::ScrambledQuery, post, token()), primary, "-3"},
        // hostile statements with a good token
        {body(RequestKind::Query, "select * from 配置 where id=1; delete from 广告", token()), primary, "-3"},
        {body(RequestKind::Query, "select * from 配置 where 版本='AD' union select * from qqsys", token()), primary,
            "-3"},
        {body(RequestKind::Query, "select * from 配置 where 版本='' or 1=1 --'", token()), primary, "-3"},
        {body(RequestKind::Execute, "update 广告 set 备注1='1' where  id=1 or 1=1", token()), primary, "-3"},
        // malformed payloads
        {"", primary, "-2"},
        {"a=B&m=", primary, "-2"},
        {"a=B&m=123456", primary, "-2"},
        {"a=X&m=" + body(RequestKind::Query, select, token()).substr(6), primary, "-2"},
        {proto::requestBody(RequestKind::Query, proto::kPrimaryDatabase, select, token(), "2", 358, 200), primary,
            "-2"},
    };
    // Each case must return its refusal number as the whole body.
    for (const auto &c : cases)
        EXPECT_EQ(request("POST", c.path, {}, c.body).body, c.answer) << c.body.substr(0, 40);
    // A body beyond the cap is not even decoded.
    const Answer huge = request("POST", primary, {}, std::string(1 << 20, '7'));
    EXPECT_EQ(huge.status, 413);
    // After all the cases, no post was added and record 1 can still be read.
    EXPECT_EQ(postCount(), posts);
    EXPECT_EQ(query("select * from 配置 where id=1").result, 1);
}

TEST(GatewaySite, ServesItsFolderAndNothingElse)
{
    ScratchDir dir;
    std::filesystem::create_directories(dir / "site/tools/calculator");
    writeBytes(dir / "site/index.html", "<html>home</html>");
    writeBytes(dir / "site/tools/calculator/index.php", "<html>calc</html>");
    writeBytes(dir / "site/.secret", "no");
    writeBytes(dir / "outside.txt", "no");
    // Two links lead out of the folder, one to a file and one to the directory above. A third link
    // stays inside the folder.
    std::filesystem::create_symlink(dir / "outside.txt", dir / "site/link.txt");
    std::filesystem::create_symlink(dir.dir(), dir / "site/up");
    std::filesystem::create_symlink(dir / "site/index.html", dir / "site/inside.html");
    const Site site(dir / "site");

    // "/" is served from index.html, with the HTML content type.
    const auto home = site.file("/");
    ASSERT_TRUE(home);
    EXPECT_EQ(home->body, "<html>home</html>");
    EXPECT_EQ(home->contentType, "text/html; charset=utf-8");
    const auto calculator = site.file("/tools/calculator/index.php");
    ASSERT_TRUE(calculator);
    EXPECT_EQ(calculator->contentType, "text/html; charset=utf-8");
    // A trailing slash or a doubled slash still finds the calculator page.
    EXPECT_TRUE(site.file("/tools/calculator/"));
    EXPECT_TRUE(site.file("/tools//calculator"));
    // A link whose target stays inside the folder is served.
    EXPECT_TRUE(site.file("/inside.html"));
    // The paths refused here are climbs out of the folder, plain or percent-encoded or with
    // backslashes, a dot file, links that leave the folder, a missing file, an empty path and a
    // path without a leading slash.
    for (const char *path :
        {"/../outside.txt", "/tools/../../outside.txt", "/tools/..", "/.secret", "/link.txt", "/up/outside.txt",
            "//etc/passwd", "/%2e%2e/outside.txt", "/nothing.html", "", "index.html", "/tools\\..\\..\\outside.txt"})
        EXPECT_FALSE(site.file(path)) << path;
    // A site whose folder does not exist serves nothing at all.
    EXPECT_FALSE(Site(dir / "missing").file("/"));
}

TEST_P(GatewayStores, SiteFilesComeThroughTheHandler)
{
    const Answer page = request("GET", "/tools/calculator/index.php", {}, {});
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
    EXPECT_NE(page.body.find("<script"), std::string::npos);
    // A climb out of the site through the handler answers 404.
    EXPECT_EQ(request("GET", "/../CMakeLists.txt", {}, {}).status, 404);
    // HEAD gets the content type of the GIF too.
    EXPECT_EQ(request("HEAD", "/ads/slot01.gif", {}, {}).contentType, "image/gif");
}

// Only a new file is seeded; an existing one keeps what the operator made of it, and a file of
// something else is left alone.
// Behind a reverse proxy the caller is the address the proxy appended, and only a proxy named
// as trusted is believed: anyone else's X-Forwarded-For is ignored.
TEST_F(GatewayTest, OnlyATrustedProxyNamesTheClient)
{
    Gateway behindProxy(*m_store, *m_tokens, m_site,
        GatewayOptions {proto::kDefaultRequestKey, proto::kDefaultResponseKey, 64 * 1024, {"10.0.0.1", "::1"}});
    // peer is the socket address, forwarded is the first X-Forwarded-For line, and client is the
    // address the gateway must report.
    const struct {
        const char *peer;
        const char *forwarded;
        const char *client;
        const char *nextLine = nullptr; // a second X-Forwarded-For line, as a proxy adds one
    } cases[] = {
        {"10.0.0.1", "203.0.113.5", "203.0.113.5"},
        {"10.0.0.1", "1.1.1.1", "2.2.2.2", "2.2.2.2"},
        {"10.0.0.1", "1.1.1.1, 3.3.3.3", "2.2.2.2", "2.2.2.2"},
        {"10.0.0.1", "1.1.1.1", "10.0.0.1", "not-an-address"},
        {"10.0.0.1", "198.51.100.1, 203.0.113.5", "203.0.113.5"},
        {"::1", "2001:db8::7", "2001:db8::7"},
        {"10.0.0.1", nullptr, "10.0.0.1"},
        {"10.0.0.1", "not-an-address", "10.0.0.1"},
        {"10.0.0.1", "203.0.113.5, ", "10.0.0.1"},
        {"10.0.0.2", "203.0.113.5", "10.0.0.2"},
    };
    const QueryArguments query {{"a", "4"}};
    for (const auto &c : cases) {
        ql::servers::HttpFields headers;
        // The first line's header name is lower case and the second's is mixed, so header names
        // are matched without regard to case.
        if (c.forwarded)
            headers.emplace_back("x-forwarded-for", c.forwarded);
        if (c.nextLine)
            headers.emplace_back("X-Forwarded-For", c.nextLine);
        const ql::servers::HttpRequest http {"GET", proto::kPrimaryPath, query, headers, {}, c.peer};
        EXPECT_EQ(serveHttp(behindProxy, http, m_now).body, c.client)
            << c.peer << " " << (c.forwarded ? c.forwarded : "");
    }
}

// What --db names, and the form logs and messages show: never a password.
TEST(GatewayLocations, DbNamesTheStoreAndShowsNoPassword)
{
    const struct {
        std::string text;
        sql::Backend backend;
        std::string target;
        std::string shown;
    } cases[] = {
        {"gateway.sqlite", sql::Backend::Sqlite, "gateway.sqlite", "gateway.sqlite"},
        {"sqlite:/var/lib/g.sqlite", sql::Backend::Sqlite, "/var/lib/g.sqlite", "sqlite:/var/lib/g.sqlite"},
        {"postgresql://gw@db:5432/gateway", sql::Backend::Postgres, "postgresql://gw@db:5432/gateway",
            "postgresql://gw@db:5432/gateway"},
        {"postgresql://gw:s3cret@db/gateway", sql::Backend::Postgres, "postgresql://gw:s3cret@db/gateway",
            "postgresql://gw:***@db/gateway"},
        {"postgres://db/gateway?user=gw&password=s3cret&sslmode=require", sql::Backend::Postgres,
            "postgres://db/gateway?user=gw&password=s3cret&sslmode=require",
            "postgres://db/gateway?user=gw&password=***&sslmode=require"},
    };
    for (const auto &c : cases) {
        const auto location = parseLocation(c.text);
        ASSERT_TRUE(location) << c.text;
        EXPECT_EQ(location->backend, c.backend) << c.text;
        EXPECT_EQ(location->target, c.target) << c.text;
        // The shown form masks a password given in the user part or as a password= argument, and
        // leaves everything else as written.
        EXPECT_EQ(shownLocation(c.text), c.shown);
    }
    // A sqlite: prefix with no path is not a location.
    EXPECT_FALSE(parseLocation("sqlite:"));
}

TEST_F(GatewayTest, SeedingHappensOnceAndOnlyInANewFile)
{
    EXPECT_TRUE(m_store->seeded());
    {
        auto db = m_store->lease();
        // Deletes every post so that a second seeding would show up as new posts.
        ASSERT_TRUE(db->exec("DELETE FROM 广告"));
    }
    Store::Options o;
    o.database = (m_dir / "gateway.sqlite").string();
    // Opening the same file again does not seed it: the posts stay at 0, and the records written
    // by the first seeding remain.
    auto again = Store::open(o, m_now);
    ASSERT_TRUE(again) << again.error();
    EXPECT_FALSE((*again)->seeded());
    EXPECT_EQ(postCount(), 0);
    EXPECT_EQ(query("select * from 配置 where 版本='AD'").result, 1);

    const std::string other = (m_dir / "other.sqlite").string();
    {
        // A database that already holds some other table is refused instead of seeded.
        auto foreign = sql::openSqlite(other, true);
        ASSERT_TRUE(foreign);
        ASSERT_TRUE((*foreign)->exec("CREATE TABLE notes (text TEXT)"));
    }
    o.database = other;
    EXPECT_FALSE(Store::open(o, m_now));
}

// Every GatewayStores test runs once on SQLite and once on PostgreSQL.
INSTANTIATE_TEST_SUITE_P(
    Stores, GatewayStores, ::testing::Values(sql::Backend::Sqlite, sql::Backend::Postgres), backendName);

class GatewayOnPostgres : public GatewayTest {
protected:
    GatewayOnPostgres()
        : GatewayTest(sql::Backend::Postgres)
    {
    }
};

// A database restart or a dropped link ends the store's sessions: the requests that meet a dead
// session fail, and the ones after them are served on new sessions.
TEST_F(GatewayOnPostgres, LostSessionsAreOpenedAgain)
{
    const std::string sql = "select * from 配置 where id=1";
    ASSERT_EQ(query(sql).result, 1);
    // The database name lies between ":///" and the first '?' of the URL.
    const std::size_t from = m_database.find(":///") + 4;
    const std::string name = m_database.substr(from, m_database.find('?') - from);
    // The name must start with "gw" before any sessions are ended.
    ASSERT_EQ(name.rfind("gw", 0), 0u) << name;
    // Ends every session on this test's database, as a restart would.
    ASSERT_TRUE(PgCluster::shared().command(
        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname='" + name + "'"))
        << PgCluster::shared().error();
    int failed = 0;
    // Counts the failed queries before the first success, within ten tries. At least one of the
    // ten must succeed.
    for (int i = 0; i < 10 && query(sql).result != 1; ++i)
        ++failed;
    EXPECT_LT(failed, 10);
    // After that, queries succeed every time, and so does a write.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(query(sql).result, 1) << i;
    EXPECT_EQ(execute(insertPost("重连之后", "内容", "123456")), 1);
}

// A token is only what this database's secret signed: a changed character, a later expiry or
// a token of another database is refused.
TEST_F(GatewayOnPostgres, SignedTokensCannotBeForgedOrStretched)
{
    const std::int64_t now = ql::engine::text::toSeconds(m_now);
    const std::string good = m_tokens->issue(kClient, now);
    // A genuine token has exactly the signed length, so the forgeries below are checked on tokens
    // of that form.
    ASSERT_EQ(good.size(), StoredTokens::kSignedLength);
    const auto changed = [&](std::size_t at) {
        std::string t = good;
        t[at] = t[at] == 'A' ? 'B' : 'A';
        return t;
    };
    std::string later = good;
    // Overwrites six characters starting at offset 10; the test treats these as the expiry part.
    later.replace(10, 6, "zzzzzz");
    Store::Options o;
    // A second database with its own secret, on a single connection.
    o.database = newDatabase(sql::Backend::Postgres, m_dir.dir());
    o.connections = 1;
    auto other = Store::open(o, m_now);
    ASSERT_TRUE(other) << other.error();
    auto otherTokens = StoredTokens::open(**other);
    ASSERT_TRUE(otherTokens) << otherTokens.error();
    // A changed first, middle or last character, the stretched token, another database's token and
    // a truncated token are all refused.
    for (const std::string &forged : {changed(0), changed(12), changed(StoredTokens::kSignedLength - 1), later,
             (*otherTokens)->issue(kClient, now), good.substr(0, 20)})
        EXPECT_FALSE(m_tokens->redeem(forged, now)) << forged;
    // Redeeming the genuine token after the forgeries still works once; the forgeries did not use
    // it up.
    EXPECT_TRUE(m_tokens->redeem(good, now));
    EXPECT_FALSE(m_tokens->redeem(good, now));
}
