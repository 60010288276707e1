/*
 * Tests the fixed SQL statement shapes. statementText fills a shape's "?" text markers and "#"
 * number markers with values and returns the statement in GBK. It returns nothing when values are
 * missing or extra, or when a number is not plain digits. matchShape reverses this, reading a
 * statement back into its values only for the shape that built it. The round-trip tests match
 * every shape against every other, so no statement can be read by two shapes.
 */
#include "gateway/statements.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

using namespace ql::engine::gateway;
using ql::engine::text::gbk;
using ql::engine::text::gbkToUtf8;

TEST(GatewayStatements, TheProgramsStatementsByteForByte)
{
    // Each statement is compared after converting the GBK output back to UTF-8, so spacing and
    // letter case, such as "select  *" and "Select", must match exactly.
    const std::pair<std::optional<std::string>, const char *> cases[] = {
        {statementText(Shape::ConfigByVersion, {gbk("AD")}), "select * from 配置 where 版本='AD'"},
        {statementText(Shape::ConfigById, {"1"}), "select * from 配置 where id=1"},
        {statementText(Shape::ConfigInfoByVersion, {gbk("平台")}), "select 信息 from 配置 where 版本='平台'"},
        {statementText(Shape::PinnedPosts, {"0"}), "select  * from 广告 where 级别 > '0' order by 级别 desc"},
        {statementText(Shape::RecentPosts, {"30", "1"}), "select top 30 * from 广告 where 级别 < '1' order by id desc"},
        {statementText(Shape::PostById, {"17"}), "Select * from 广告 where id=17"},
        {statementText(Shape::CountView, {"8", "17"}), "update 广告 set 备注1='8' where  id=17"},
        {statementText(Shape::InsertSiteCopy, {"t", "a&nbsp;b<br>c", "", "12345", "127.0.0.1", "20260101000000"}),
            "insert into qqsys(name,jieshao,qunadmin,QQ,ip,leibie,yz,sf) "
            "values('t','a&nbsp;b<br>c','',12345,'127.0.0.1','20260101000000',1,'0')"},
    };
    for (const auto &[text, expected] : cases) {
        ASSERT_TRUE(text) << expected;
        EXPECT_EQ(gbkToUtf8(*text), expected);
    }
}

// Whatever a user types stays inside its literal, and the gateway reads back what was typed.
TEST(GatewayStatements, TypedTextsStayInsideTheirLiteralsBothWays)
{
    // The typed texts include quotes, an injection attempt, an empty text, non-ASCII text and
    // digits; each must come back exactly as typed.
    const std::vector<std::string> typed
        = {"it's", "'); delete from 广告; --", "", "'", "x' or '1'='1", "标题", "web", "123"};
    std::vector<std::string> values;
    for (const auto &t : typed)
        values.push_back(gbk(t));
    const auto text = statementText(Shape::InsertPost, values);
    ASSERT_TRUE(text);
    // matchShape reads the UTF-8 form and gives UTF-8 values, so they compare with the typed list
    // directly.
    const auto read = matchShape(Shape::InsertPost, gbkToUtf8(*text));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, typed);
    // The same statement must match no other shape.
    for (const Shape other : allShapes()) {
        if (other != Shape::InsertPost) {
            EXPECT_FALSE(matchShape(other, gbkToUtf8(*text)));
        }
    }
}

TEST(GatewayStatements, NumbersAreDigitsAndValuesComplete)
{
    // A number marker refuses an expression, an empty text and 19 digits, while 18 digits pass
    // below.
    EXPECT_FALSE(statementText(Shape::ConfigById, {"1 or 1=1"}));
    EXPECT_FALSE(statementText(Shape::ConfigById, {""}));
    EXPECT_FALSE(statementText(Shape::ConfigById, {"1234567890123456789"})); // 19 digits
    EXPECT_FALSE(statementText(Shape::InsertSiteCopy, {"t", "c", "", "12a45", "ip", "stamp"}));
    // Too few or too many values for the shape give no statement.
    EXPECT_FALSE(statementText(Shape::CountView, {"8"}));
    EXPECT_FALSE(statementText(Shape::CountView, {"8", "17", "18"}));
    EXPECT_TRUE(isStatementNumber("123456789012345678"));
    // A minus sign is not a digit, so a negative number is refused.
    EXPECT_FALSE(isStatementNumber("-1"));
}

// Every shape of the table, filled with values of its own markers, reads back as itself and
// as no other shape, with the same values.
TEST(GatewayStatements, EveryShapeRoundTrips)
{
    for (const Shape shape : allShapes()) {
        const ShapeForm &form = shapeForm(shape);
        EXPECT_EQ(form.shape, shape);
        std::vector<std::string> values;
        // Values are made per marker in order: text markers get a quote and the index, and number
        // markers get 10 plus the index. Every value therefore differs, and a mixed-up order would
        // show.
        for (const char c : form.form) {
            if (c == '?')
                values.push_back("v'" + std::to_string(values.size()));
            else if (c == '#')
                values.push_back(std::to_string(10 + values.size()));
        }
        const auto text = statementText(shape, values);
        ASSERT_TRUE(text) << form.name;
        for (const Shape other : allShapes()) {
            const auto read = matchShape(other, gbkToUtf8(*text));
            // A match must be found only when the reading shape is the building shape.
            EXPECT_EQ(read.has_value(), other == shape) << form.name << " as " << shapeForm(other).name;
            if (read && other == shape) {
                EXPECT_EQ(*read, values) << form.name;
            }
        }
    }
}
