#include "localservers.h"
#include "silentserver.h"

#include "net/remotegateway.h"

#include "gateway/protocol.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>

using namespace ql::net;
using namespace ql::engine::gateway;
using ql::engine::text::gbk;
using ql::servers::argumentValue;
using testservers::answer;
using testservers::HttpRequest;
using testservers::LocalServer;

namespace {

// A gateway that hands out one-use tokens and answers every statement it can decode with one
// row: the statement, the token and the kind text it read.
struct FakeGateway {
    std::mutex mutex;
    std::set<std::string> tokens;
    int issued = 0;
    LocalServer server {[this](const HttpRequest &q) {
        if (q.path != "/SSC/REved2.asp")
            return answer("", 404);
        if (q.method == "GET") {
            const std::string a = argumentValue(q, "a");
            if (a == "3")
                return answer("20261213083000");
            if (a == "4")
                return answer(std::string(q.client));
            if (a == "5") {
                std::lock_guard lock(mutex);
                const std::string token = "t" + std::to_string(++issued) + "xxxxxxxxxxxxxxx";
                tokens.insert(token);
                return answer(token);
            }
            return answer("");
        }
        const auto request = decodeRequestBody(q.body, kDefaultRequestKey);
        if (!request)
            return answer("-2");
        {
            std::lock_guard lock(mutex);
            if (tokens.erase(request->token) != 1)
                return answer("-1");
        }
        const std::string rows = rowsAnswer({{request->sql, request->database, request->kindText}});
        switch (request->kind) {
        case RequestKind::Query:
            return answer(rows);
        case RequestKind::ScrambledQuery:
            return answer(scrambleAnswer(rows, kDefaultResponseKey));
        case RequestKind::Execute:
            break;
        }
        return answer("1");
    }};

    GatewayEndpoint endpoint() { return {server.url("/SSC/REved2.asp"), std::string(kPrimaryDatabase)}; }
};

} // namespace

TEST(RemoteGateway, QueriesTravelScrambledWithAFreshToken)
{
    FakeGateway fake;
    RemoteGateway gateway(fake.endpoint(), std::make_shared<CookieJar>());
    EXPECT_EQ(gateway.serverTime().value, "20261213083000");
    EXPECT_EQ(gateway.clientAddress().value, "127.0.0.1");

    const std::string sql = gbk("select * from 配置 where 版本='AD'");
    for (const auto &reply : {gateway.query(sql), gateway.queryScrambled(sql)}) {
        EXPECT_TRUE(reply.ok());
        const QueryAnswer &answer = reply.value;
        ASSERT_EQ(answer.result, 1);
        EXPECT_EQ(answerField(answer.rows, 1, 1), sql);
        EXPECT_EQ(answerField(answer.rows, 1, 2), std::string(kPrimaryDatabase));
        EXPECT_EQ(answerField(answer.rows, 1, 3), "2");
    }
    EXPECT_EQ(gateway.execute("update x").value, 1);
    EXPECT_EQ(fake.issued, 3); // one token per statement, each used once
}

TEST(RemoteGateway, FailuresReadAsEmptyAnswersAndSayWhy)
{
    // Nobody listening: no token, no rows, result 0, and the reason for the log.
    RemoteGateway down(
        {"http://127.0.0.1:1/SSC/REved2.asp", std::string(kPrimaryDatabase)}, std::make_shared<CookieJar>());
    const auto query = down.query("select 1");
    EXPECT_EQ(query.value.result, 0);
    EXPECT_TRUE(query.value.rows.empty());
    ASSERT_FALSE(query.ok());
    EXPECT_EQ(query.failure->kind, FailureKind::Unreachable);
    EXPECT_EQ(query.failure->text, "gateway 127.0.0.1:1: connection refused");
    const auto execute = down.execute("x");
    EXPECT_EQ(execute.value, 0);
    EXPECT_FALSE(execute.ok());
    EXPECT_EQ(down.serverTime().value, "");
    EXPECT_FALSE(down.serverTime().ok());

    // Another request key than the server's: the server cannot read it and says so.
    FakeGateway fake;
    GatewayEndpoint wrongKey = fake.endpoint();
    wrongKey.requestKey = 358;
    const auto refused = RemoteGateway(wrongKey, std::make_shared<CookieJar>()).query("select 1");
    EXPECT_EQ(refused.value.result, -2);
    EXPECT_TRUE(refused.value.rows.empty());
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.failure->kind, FailureKind::Refused);
}

// A conversation has one limit however many requests it makes: a gateway that accepts and never
// answers holds it that long, and later calls of the same client fail at once.
TEST(RemoteGateway, AConversationEndsAtItsOverallLimit)
{
    using namespace std::chrono_literals;
    const testservers::SilentServer silent;
    RemoteGateway gateway(
        {silent.url("/SSC/REved2.asp"), std::string(kPrimaryDatabase)}, std::make_shared<CookieJar>());
    gateway.setOverallLimit(300ms);
    const std::string overdue = "gateway 127.0.0.1:" + std::to_string(silent.port()) + ": no answer within 300 ms";
    const auto query = gateway.query("select 1"); // a token, then the statement
    ASSERT_FALSE(query.ok());
    EXPECT_EQ(query.failure->kind, FailureKind::Unreachable);
    EXPECT_EQ(query.failure->text, overdue);
    const auto copy = gateway;
    EXPECT_EQ(copy.serverTime().failure->text, overdue);
}

// An error page reads as an answer to the program, as it always has; a client that checks
// statuses takes it as the failure it is.
TEST(RemoteGateway, StatusesOtherThan200FailWhenChecked)
{
    FakeGateway fake;
    GatewayEndpoint elsewhere = fake.endpoint();
    elsewhere.url = fake.server.url("/elsewhere.asp");
    RemoteGateway gateway(elsewhere, std::make_shared<CookieJar>());
    EXPECT_TRUE(gateway.serverTime().ok());
    gateway.setStatusChecked(true);
    const auto time = gateway.serverTime();
    ASSERT_FALSE(time.ok());
    EXPECT_EQ(time.failure->kind, FailureKind::NotRead);
    EXPECT_NE(time.failure->text.find("HTTP status 404"), std::string::npos) << time.failure->text;
    RemoteGateway checked(fake.endpoint(), std::make_shared<CookieJar>());
    checked.setStatusChecked(true);
    EXPECT_EQ(checked.query("select 1").value.result, 1);
}

// A refusal is named, and says what came before it: the error status of the page it was read
// from, or the token fetch that failed and left the statement without a token.
TEST(RemoteGateway, ARefusalSaysWhatLedToIt)
{
    struct Case {
        int tokenStatus, answerStatus;
        std::string answer;
        bool statusChecked;
        std::string reason; // after "gateway 127.0.0.1:PORT: "
    };
    for (const Case &c : {
             Case {200, 500, "-5", false, "refused with -5 (database error) after HTTP status 500"},
             Case {503, 200, "-1", true,
                 "refused with -1 (bad token) after token fetch: gateway 127.0.0.1:PORT: HTTP status 503"},
             Case {200, 200, "-9", false, "refused with -9 (unknown refusal)"},
         }) {
        LocalServer server {[&c](const HttpRequest &q) {
            return q.method == "GET" ? answer("token", c.tokenStatus) : answer(c.answer, c.answerStatus);
        }};
        RemoteGateway gateway(
            {server.url("/SSC/REved2.asp"), std::string(kPrimaryDatabase)}, std::make_shared<CookieJar>());
        gateway.setStatusChecked(c.statusChecked);
        std::string reason = "gateway 127.0.0.1:PORT: " + c.reason;
        for (std::size_t at; (at = reason.find("PORT")) != std::string::npos;)
            reason.replace(at, 4, std::to_string(server.port()));
        const auto query = gateway.query("select 1");
        ASSERT_FALSE(query.ok());
        EXPECT_EQ(query.failure->kind, FailureKind::Refused);
        EXPECT_EQ(query.failure->text, reason);
        const auto execute = gateway.execute("update 广告 set 备注1='1' where id=1");
        ASSERT_FALSE(execute.ok());
        EXPECT_EQ(execute.failure->text, reason);
    }
}
