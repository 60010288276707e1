#pragma once
// A gateway without sockets on a scratch database, driven the way the program drives it: a
// token first, then a request body made by the engine's client side, answers read by it too.

#include "handler.h"
#include "pgcluster.h"
#include "storetestutil.h"

#include "cipher/textcipher.h"
#include "gateway/protocol.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>

namespace gatewaytest {

namespace proto = ql::engine::gateway;
using namespace ql::gateway;

inline std::string siteRoot()
{
    const char *p = std::getenv("QL_GATEWAY_SITE");
    return p ? p : "servers/gateway/site";
}

inline const std::string kPublicUrl = "http://127.0.0.1:18632";
inline const std::string kClient = "127.0.0.1";

// A board text as the program sends it: the cipher text under the empty key.
inline std::string boardText(const std::string &utf8)
{
    return ql::engine::cipher::EncodeText(ql::engine::text::gbk(utf8), "");
}

// The program's insert of a post, with the fields as given (title and content in plain text).
inline std::string insertPost(const std::string &title, const std::string &content, const std::string &poster,
    const std::string &level = "0", const std::string &views = "0", const std::string &qq = "10000")
{
    return "Insert into 广告 (标题,内容,时间,发布人,级别,备注1,备注2,备注3) values ('" + boardText(title) + "','"
        + boardText(content) + "','2026年3月1日12时','" + poster + "','" + level + "','" + views
        + "','http://127.0.0.1/x','" + qq + "')";
}

// A new, empty database of the kind asked for: a file in `dir`, or a database in the test
// program's own PostgreSQL cluster. Throws when the cluster is not there.
inline std::string newDatabase(ql::gateway::sql::Backend backend, const std::filesystem::path &dir)
{
    if (backend == ql::gateway::sql::Backend::Sqlite)
        return (dir / "gateway.sqlite").string();
    auto &cluster = PgCluster::shared();
    std::string address = cluster.newDatabase();
    if (address.empty())
        throw std::runtime_error("no PostgreSQL for the test: " + cluster.error());
    return address;
}

// The plain titles of every post in the database.
inline std::set<std::string> storedTitles(sql::Connection &db)
{
    auto titles = db.prepare("SELECT 标题 FROM 广告");
    std::vector<sql::Row> rows;
    if (!titles || !titles->rows(rows, 1000000))
        throw std::runtime_error("cannot read the posts: " + db.lastError());
    std::set<std::string> stored;
    for (const auto &row : rows)
        stored.insert(ql::engine::cipher::DecodeText(row[0], ""));
    return stored;
}

inline std::string backendName(const ::testing::TestParamInfo<ql::gateway::sql::Backend> &info)
{
    return info.param == ql::gateway::sql::Backend::Sqlite ? "SQLite" : "PostgreSQL";
}

class GatewayTest : public ::testing::Test {
protected:
    explicit GatewayTest(sql::Backend backend = sql::Backend::Sqlite)
        : m_site(siteRoot())
        , m_database(newDatabase(backend, m_dir.dir()))
    {
        Store::Options o;
        o.database = m_database;
        o.publicUrl = kPublicUrl;
        o.connections = 2;
        auto store = Store::open(o, m_now);
        if (!store)
            throw std::runtime_error(store.error());
        m_store = std::move(*store);
        // The tokens where the server keeps them for this kind of store.
        if (backend == sql::Backend::Postgres)
            m_tokens = std::move(*StoredTokens::open(*m_store));
        else
            m_tokens = std::make_unique<TokenBook>();
        m_gateway = std::make_unique<Gateway>(
            *m_store, *m_tokens, m_site, GatewayOptions {proto::kDefaultRequestKey, proto::kDefaultResponseKey});
    }

    Answer request(const std::string &method, const std::string &path, const QueryArguments &query,
        const std::string &body, const std::string &client = kClient)
    {
        return m_gateway->handle(Request {method, path, query, body, client, m_now});
    }

    Answer get(const std::string &a, const std::string &client = kClient, std::string_view path = proto::kPrimaryPath)
    {
        return request("GET", std::string(path), {{"a", a}}, {}, client);
    }

    std::string token(const std::string &client = kClient) { return get("5", client).body; }

    std::string body(proto::RequestKind kind, const std::string &sql, const std::string &token,
        std::string_view database = proto::kPrimaryDatabase)
    {
        return proto::requestBody(
            kind, database, ql::engine::text::gbk(sql), token, "2", proto::kDefaultRequestKey, 222);
    }

    // Token and request, as the program sends them, on the primary path unless told.
    Answer send(
        proto::RequestKind kind, const std::string &sql, const std::string &client = kClient, bool secondary = false)
    {
        const std::string_view path = secondary ? proto::kSecondaryPath : proto::kPrimaryPath;
        const std::string_view database = secondary ? proto::kSecondaryDatabase : proto::kPrimaryDatabase;
        return request("POST", std::string(path), {}, body(kind, sql, token(client), database), client);
    }

    proto::QueryAnswer query(const std::string &sql)
    {
        return proto::readQueryAnswer(send(proto::RequestKind::Query, sql).body);
    }

    long long execute(const std::string &sql, const std::string &client = kClient, bool secondary = false)
    {
        return proto::readExecuteAnswer(send(proto::RequestKind::Execute, sql, client, secondary).body);
    }

    // Field `f` of row `r` of an answer, in UTF-8.
    static std::string field(const proto::QueryAnswer &a, long long r, long long f)
    {
        return ql::engine::text::gbkToUtf8(proto::answerField(a.rows, r, f));
    }

    long long postCount() { return query("select top 500 * from 广告 where 级别 < '999' order by id desc").result; }

    ScratchDir m_dir;
    ql::engine::text::DateTime m_now {2026, 3, 1, 12, 0, 0};
    Site m_site;
    std::string m_database;
    std::unique_ptr<Store> m_store;
    std::unique_ptr<Tokens> m_tokens;
    std::unique_ptr<Gateway> m_gateway;
};

// The same requests against each kind of store.
class GatewayStores : public GatewayTest, public ::testing::WithParamInterface<sql::Backend> {
protected:
    GatewayStores()
        : GatewayTest(GetParam())
    {
    }
};

} // namespace gatewaytest
