/*
 * Exercises the gateway's wire protocol: sqlString quoting, reading request and response keys
 * within their ranges, and the digit scrambling of requests and answers. It also covers building
 * and decoding request bodies and reading query and execute answers. Most tests pass a value
 * through an encoder and its decoder and compare the result with the input. gbk() converts the
 * UTF-8 literals, so comparisons happen on GBK bytes.
 */
#include "gateway/escaping.h"
#include "gateway/protocol.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using namespace ql::engine::gateway;
using ql::engine::text::gbk;

TEST(GatewayProtocol, QuotesInsideAStatementTextAreDoubled)
{
    // An empty text still gets its enclosing quotes. Each inner quote is doubled, so a quote-led
    // injection stays inside one literal.
    EXPECT_EQ(sqlString(""), "''");
    EXPECT_EQ(sqlString("it's"), "'it''s'");
    EXPECT_EQ(sqlString("' or 1=1 --"), "''' or 1=1 --'");
    EXPECT_EQ(sqlString(gbk("青鸾")), "'" + gbk("青鸾") + "'");
}

TEST(GatewayProtocol, KeyTextsOutsideTheirRangeGiveTheDefault)
{
    // Out-of-range, empty, non-numeric, partly numeric, negative and space-led texts all fall back
    // to the default, while 100 and 600 below are accepted as they are.
    for (const char *text : {"50", "601", "", "abc", "12a", "-300", " 300", "99"})
        EXPECT_EQ(requestKeyFromText(text), kDefaultRequestKey) << text;
    EXPECT_EQ(requestKeyFromText("100"), 100);
    EXPECT_EQ(requestKeyFromText("600"), 600);
    // 873 and 877 are accepted as response keys; 878 already falls back to the default.
    EXPECT_EQ(responseKeyFromText("873"), 873);
    EXPECT_EQ(responseKeyFromText("877"), 877);
    EXPECT_EQ(responseKeyFromText("878"), kDefaultResponseKey);
    // The highest key still carries every character of an escaped answer.
    const std::string escaped = "z%u4E2D_09AZaz";
    EXPECT_EQ(unscrambleAnswer(scrambleAnswer(escaped, kMaxResponseKey), kMaxResponseKey), escaped);
}

TEST(GatewayProtocol, ScrambledRequestLengthAndEnds)
{
    const std::string escaped = "%23ISIEJ-1%23.ewx%5B%26%5D";
    // Each key is tried with both the lowest offset and the highest offset that key allows.
    for (int key : {100, 357, 600}) {
        for (int offset : {lowestOffset(), highestOffset(key)}) {
            const std::string digits = scrambleRequest(escaped, key, offset);
            // The scrambled text is a three-digit offset prefix plus three digits per escaped
            // byte.
            ASSERT_EQ(digits.size(), 3 + 3 * escaped.size());
            EXPECT_EQ(digits.substr(0, 3), std::to_string(offset));
            // The last three digits, reversed, give the first escaped byte plus key plus offset.
            // For example, '%' is 37, so with key 100 the value is 137 plus the offset.
            std::string last = digits.substr(digits.size() - 3);
            std::reverse(last.begin(), last.end());
            EXPECT_EQ(std::stoi(last), static_cast<unsigned char>(escaped[0]) + key + offset);
            EXPECT_EQ(unscrambleRequest(digits, key), escaped);
        }
    }
}

TEST(GatewayProtocol, RequestsDecodeAsSent)
{
    const std::string sql = gbk("select * from 配置 where 版本='AD'");
    // Built with key 357 and offset 150. A scrambled query body must open with the a=D&m= prefix.
    const std::string body = requestBody(RequestKind::ScrambledQuery, kPrimaryDatabase, sql, "tok3n", "2", 357, 150);
    ASSERT_EQ(body.substr(0, 6), "a=D&m=");
    const auto decoded = decodeRequestBody(body, 357);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->kind, RequestKind::ScrambledQuery);
    EXPECT_EQ(decoded->database, kPrimaryDatabase);
    // The SQL was built from gbk() text but is compared with a UTF-8 literal, so the decoded SQL
    // is expected in UTF-8.
    EXPECT_EQ(decoded->sql, "select * from 配置 where 版本='AD'");
    EXPECT_EQ(decoded->token, "tok3n");
    EXPECT_EQ(decoded->kindText, "2");
    EXPECT_FALSE(decodeRequestBody(body, 358)); // another key reads garbage or nothing
}

TEST(GatewayProtocol, MalformedBodiesAreRefused)
{
    const std::string good = requestBody(RequestKind::Execute, "db", "x", "t", "2", 357, 120);
    // Each body here must be refused. They are: an empty body and a kind letter other than those
    // built. Then come an empty payload, payloads of two, four or non-digit characters, and a good
    // body cut short by one. Last are a database name holding bracket and ampersand characters,
    // and a body whose first key is b instead of a.
    for (const std::string &body : {std::string(), std::string("a=Q&m=123"), std::string("a=B&m="),
             std::string("a=B&m=12"), std::string("a=B&m=1234"), std::string("a=B&m=120abc"),
             good.substr(0, good.size() - 1), requestBody(RequestKind::Execute, "db[&]x", "x", "t", "2", 357, 120),
             std::string("b=B&m=") + good.substr(6)})
        EXPECT_FALSE(decodeRequestBody(body, 357)) << body;
}

TEST(GatewayProtocol, QueryAnswers)
{
    // "-1" is an error result with no rows; an empty answer reads as result 0, also with no rows.
    EXPECT_EQ(readQueryAnswer("-1").result, -1);
    EXPECT_TRUE(readQueryAnswer("-1").rows.empty());
    EXPECT_EQ(readQueryAnswer("").result, 0);
    EXPECT_TRUE(readQueryAnswer("").rows.empty());

    // The fields go in as UTF-8. The result is the row count, and answerField indexes row then
    // column from 1, returning GBK.
    const std::string answer = rowsAnswer({{"1", "标题", "x"}, {"2", "b", "第三"}});
    const QueryAnswer read = readQueryAnswer(answer);
    ASSERT_EQ(read.result, 2);
    EXPECT_EQ(answerField(read.rows, 2, 3), gbk("第三"));
    EXPECT_EQ(answerField(read.rows, 1, 2), gbk("标题"));
    // Lookups out of range give sentinel texts: "-1" for a row past the end, "-2" for a column
    // past the end and "-3" for a zero index.
    EXPECT_EQ(answerField(read.rows, 3, 1), "-1");
    EXPECT_EQ(answerField(read.rows, 1, 4), "-2");
    EXPECT_EQ(answerField(read.rows, 0, 1), "-3");
    EXPECT_EQ(answerField(read.rows, 1, 0), "-3");

    // A first field that starts like a negative number is still a row.
    for (const char *first : {"-1", "-5 元", "-"}) {
        const QueryAnswer negative = readQueryAnswer(rowsAnswer({{first, "x"}}));
        ASSERT_EQ(negative.result, 1) << first;
        EXPECT_EQ(answerField(negative.rows, 1, 1), gbk(first));
        // The same must hold after scrambling and reading back with the default key.
        EXPECT_EQ(
            readScrambledAnswer(scrambleAnswer(rowsAnswer({{first}}), kDefaultResponseKey), kDefaultResponseKey).result,
            1);
    }

    // Leading numbers beyond any whole number are held at its ends.
    EXPECT_EQ(readQueryAnswer("-1235E2313").result, std::numeric_limits<long long>::min());
    EXPECT_EQ(readScrambledAnswer("-9e99x", kDefaultResponseKey).result, std::numeric_limits<long long>::min());

    // Execute answers read as a plain number, and an empty answer gives 0.
    EXPECT_EQ(readExecuteAnswer("1"), 1);
    EXPECT_EQ(readExecuteAnswer("-4"), -4);
    EXPECT_EQ(readExecuteAnswer(""), 0);
}

TEST(GatewayProtocol, ScrambledAnswersIgnoreLeftoverDigits)
{
    const std::string answer = rowsAnswer({{"AD", "http://127.0.0.1:18632/a.gif"}});
    const std::string digits = scrambleAnswer(answer, kDefaultResponseKey);
    EXPECT_EQ(unscrambleAnswer(digits, kDefaultResponseKey), answer);
    // One or two digits more at the front end up at the back once reversed, and are ignored.
    EXPECT_EQ(unscrambleAnswer("7" + digits, kDefaultResponseKey), answer);
    EXPECT_EQ(unscrambleAnswer("71" + digits, kDefaultResponseKey), answer);
    const QueryAnswer read = readScrambledAnswer(digits, kDefaultResponseKey);
    ASSERT_EQ(read.result, 1);
    EXPECT_EQ(answerField(read.rows, 1, 2), "http://127.0.0.1:18632/a.gif");
    // A short negative text given to readScrambledAnswer comes back as that result.
    EXPECT_EQ(readScrambledAnswer("-3", kDefaultResponseKey).result, -3);
}
