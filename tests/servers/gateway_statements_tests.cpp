// The allow-list: the program's statements match with their literals lifted out; anything that
// differs by a byte, adds a clause or breaks a literal's quotes matches nothing.

#include "allowlist.h"

#include <gtest/gtest.h>

using namespace ql::gateway;

namespace {

struct Allowed {
    const char *sql;
    Shape shape;
    std::vector<std::string> values;
};

} // namespace

TEST(GatewayStatements, TheProgramsStatementsMatchWithTheirLiterals)
{
    const Allowed cases[] = {
        {"select * from 配置 where 版本='AD'", Shape::ConfigByVersion, {"AD"}},
        {"select * from 配置 where 版本=''", Shape::ConfigByVersion, {""}},
        {"select * from 配置 where id=1", Shape::ConfigById, {"1"}},
        {"select 信息 from 配置 where 版本='平台'", Shape::ConfigInfoByVersion, {"平台"}},
        {"select  * from 广告 where 级别 > '0' order by 级别 desc", Shape::PinnedPosts, {"0"}},
        {"select top 30 * from 广告 where 级别 < '1' order by id desc", Shape::RecentPosts, {"30", "1"}},
        {"Select * from 广告 where id=17", Shape::PostById, {"17"}},
        {"update 广告 set 备注1='8' where  id=17", Shape::CountView, {"8", "17"}},
        {"Insert into 广告 (标题,内容,时间,发布人,级别,备注1,备注2,备注3) values "
         "('AB12','CD34','2026年3月1日12时','123456','0','0','http://x/a?b=1','10000')",
            Shape::InsertPost, {"AB12", "CD34", "2026年3月1日12时", "123456", "0", "0", "http://x/a?b=1", "10000"}},
        // A doubled quote is one quote of the text; the literal still ends where it should.
        {"Insert into 广告 (标题,内容,时间,发布人,级别,备注1,备注2,备注3) values "
         "('A','B','t','p','0','0','it''s','''')",
            Shape::InsertPost, {"A", "B", "t", "p", "0", "0", "it's", "'"}},
        {"insert into qqsys(name,jieshao,qunadmin,QQ,ip,leibie,yz,sf) values('标题','a&nbsp;b<br>c','',10000,"
         "'127.0.0.1','20260301120000',1,'0')",
            Shape::InsertSiteCopy, {"标题", "a&nbsp;b<br>c", "", "10000", "127.0.0.1", "20260301120000"}},
    };
    for (const auto &c : cases) {
        const auto s = matchStatement(c.sql);
        ASSERT_TRUE(s) << c.sql;
        EXPECT_EQ(s->shape, c.shape) << c.sql;
        EXPECT_EQ(s->values, c.values) << c.sql;
    }
}

TEST(GatewayStatements, AnythingElseMatchesNothing)
{
    const char *const hostile[] = {
        // a second statement, comments
        "select * from 配置 where id=1; delete from 广告",
        "select * from 配置 where id=1;",
        "select * from 配置 where id=1 -- x",
        "select * from 配置 where id=1/* */",
        "select * from 配置 where 版本='AD' --",
        // sub-queries, unions, always-true conditions
        "select * from 配置 where id=(select max(id) from 配置)",
        "select * from 配置 where 版本='AD' union select * from qqsys",
        "select * from 配置 where 版本='AD' or 1=1",
        "select * from 配置 where 版本='AD' or '1'='1'",
        "select * from 配置 where id=1 or 1=1",
        "Select * from 广告 where id=1 or 1=1",
        // quotes that do not end where the shape expects
        "select * from 配置 where 版本='AD",
        "select * from 配置 where 版本='AD''",
        "select * from 配置 where 版本='A'D'",
        "select * from 配置 where 版本=AD",
        "update 广告 set 备注1='1', 级别='9' where  id=1",
        "update 广告 set 备注1='1' where  id=1 or 1=1",
        "Insert into 广告 (标题,内容,时间,发布人,级别,备注1,备注2,备注3) values ('a','b','c','d','0','0','e','f'),"
        "('a','b','c','d','9','0','e','f')",
        "Insert into 广告 (标题,内容,时间,发布人,级别,备注1,备注2,备注3) values ('a','b','c','d','0','0','e')",
        // other tables, other columns, another letter case or spacing than the program's
        "select * from qqsys where 版本='AD'",
        "select * from sqlite_master where 版本='AD'",
        "select 内容 from 配置 where 版本='AD'",
        "select * from 配置 where 信息='AD'",
        "SELECT * from 配置 where id=1",
        "select * from 配置 where id = 1",
        "select * from 配置 where id=1 ",
        " select * from 配置 where id=1",
        "select * from 广告 where 级别 > '0' order by 级别 desc",
        "select  * from 广告 where 级别 > '0' order by 级别",
        "select top -1 * from 广告 where 级别 < '1' order by id desc",
        "select top 9999999999999999999 * from 广告 where 级别 < '1' order by id desc",
        "update 广告 set 备注1='1' where id=1",
        "delete from 广告 where id=1",
        "insert into qqsys(name,jieshao,qunadmin,QQ,ip,leibie,yz,sf) values('a','b','c','1','d','e',1,'0')",
        "insert into qqsys(name,jieshao,qunadmin,QQ,ip,leibie,yz,sf) values('a','b','c',1,'d','e',2,'0')",
        "",
        "select * from 配置 where id=",
    };
    for (const char *sql : hostile)
        EXPECT_FALSE(matchStatement(sql)) << sql;
    // A zero byte ends nothing: the statement is longer than the shape.
    static const char withZero[] = "select * from 配置 where id=1\0; drop table 广告";
    EXPECT_FALSE(matchStatement(std::string(withZero, sizeof withZero - 1)));
}
