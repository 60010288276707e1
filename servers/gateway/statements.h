#pragma once
// The allow-list: the only statements the gateway runs are the ones the program sends, byte for
// byte as it writes them, with their literals lifted out as values. Nothing of the request's
// text ever reaches SQLite as SQL; each shape has its own fixed statement with parameters.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ql::gateway {

enum class Shape {
    ConfigByVersion, // select * from 配置 where 版本='…'
    ConfigById, // select * from 配置 where id=N
    ConfigInfoByVersion, // select 信息 from 配置 where 版本='…'
    PinnedPosts, // select  * from 广告 where 级别 > '…' order by 级别 desc
    RecentPosts, // select top N * from 广告 where 级别 < '…' order by id desc
    PostById, // Select * from 广告 where id=N
    CountView, // update 广告 set 备注1='…' where  id=N
    InsertPost, // Insert into 广告 (…) values ('…', … eight literals)
    InsertSiteCopy, // insert into qqsys(…) values('…','…','…',N,'…','…',1,'0')
};

// Which gateway path serves a shape: the primary holds 配置 and 广告, the secondary qqsys.
enum class Path { Primary, Secondary };

// Rows come back for queries (kinds B and D); executes (kind Z) only say whether they ran.
enum class Access { Query, Execute };

struct ShapeInfo {
    Shape shape;
    Path path;
    Access access;
    std::string_view name; // for the log
};
const ShapeInfo &shapeInfo(Shape shape);

struct Statement {
    Shape shape;
    // The literals in the order they stand: quoted ones with '' read as one quote, numbers as
    // their digits.
    std::vector<std::string> values;
};

// The statement if `sql` (UTF-8) is exactly one of the shapes; nullopt for anything else.
std::optional<Statement> matchStatement(std::string_view sql);

} // namespace ql::gateway
