#pragma once
// The statements the program sends to the gateway, in one place for both ends: the program
// fills them in, the gateway runs exactly these and nothing else. A template is the statement
// byte for byte as the program writes it, with "?" for a quoted literal and "#" for a whole
// number; neither marker occurs in the statements themselves.
//
// Every table about the shapes is indexed by the shape and checked by the compiler to have a
// row for each, in order (coversEveryShape): a shape added here without its template, or
// without the gateway's rule for running it, does not build.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ql::engine::gateway {

enum class Shape {
    ConfigByVersion, // select * from 配置 where 版本='…'
    ConfigById, // select * from 配置 where id=N
    ConfigInfoByVersion, // select 信息 from 配置 where 版本='…'
    PinnedPosts, // select  * from 广告 where 级别 > '…' order by 级别 desc
    RecentPosts, // select top N * from 广告 where 级别 < '…' order by id desc
    PostById, // Select * from 广告 where id=N
    CountView, // update 广告 set 备注1='…' where  id=N
    InsertPost, // Insert into 广告 (…) values ('…', … eight literals)
    InsertSiteCopy, // insert into qqsys(…) values('…','…','…',N,'…','…',1,'0'); the last shape
};
inline constexpr std::size_t kShapeCount = static_cast<std::size_t>(Shape::InsertSiteCopy) + 1;

// Which gateway path serves a shape: the primary holds 配置 and 广告, the secondary qqsys.
enum class GatewayPath { Primary, Secondary };
// Queries answer rows (kinds B and D); executes (kind Z) only say whether they ran.
enum class Access { Query, Execute };

struct ShapeForm {
    Shape shape;
    std::string_view form; // the template in UTF-8
    GatewayPath path;
    Access access;
    std::string_view name; // for the gateway's log
};

// Whether row n of `rows` is about shape n, for every shape.
template <typename Row, std::size_t N> constexpr bool coversEveryShape(const std::array<Row, N> &rows)
{
    if (N != kShapeCount)
        return false;
    for (std::size_t i = 0; i < N; ++i) {
        if (rows[i].shape != static_cast<Shape>(i))
            return false;
    }
    return true;
}

inline constexpr std::array<ShapeForm, kShapeCount> kShapeForms = {{
    {Shape::ConfigByVersion, "select * from 配置 where 版本=?", GatewayPath::Primary, Access::Query,
        "config-by-version"},
    {Shape::ConfigById, "select * from 配置 where id=#", GatewayPath::Primary, Access::Query, "config-by-id"},
    {Shape::ConfigInfoByVersion, "select 信息 from 配置 where 版本=?", GatewayPath::Primary, Access::Query,
        "config-info-by-version"},
    {Shape::PinnedPosts, "select  * from 广告 where 级别 > ? order by 级别 desc", GatewayPath::Primary, Access::Query,
        "pinned-posts"},
    {Shape::RecentPosts, "select top # * from 广告 where 级别 < ? order by id desc", GatewayPath::Primary,
        Access::Query, "recent-posts"},
    {Shape::PostById, "Select * from 广告 where id=#", GatewayPath::Primary, Access::Query, "post-by-id"},
    {Shape::CountView, "update 广告 set 备注1=? where  id=#", GatewayPath::Primary, Access::Execute, "count-view"},
    {Shape::InsertPost, "Insert into 广告 (标题,内容,时间,发布人,级别,备注1,备注2,备注3) values (?,?,?,?,?,?,?,?)",
        GatewayPath::Primary, Access::Execute, "insert-post"},
    {Shape::InsertSiteCopy, "insert into qqsys(name,jieshao,qunadmin,QQ,ip,leibie,yz,sf) values(?,?,?,#,?,?,1,'0')",
        GatewayPath::Secondary, Access::Execute, "insert-site-copy"},
}};
static_assert(coversEveryShape(kShapeForms));

constexpr const ShapeForm &shapeForm(Shape shape)
{
    return kShapeForms[static_cast<std::size_t>(shape)];
}

// Every shape, in order.
const std::array<Shape, kShapeCount> &allShapes();

// A whole number as the statements take one: 1 to 18 digits, nothing else.
bool isStatementNumber(std::string_view text);

// The statement the program sends (GBK): the template with `values` (GBK) in order, quoted
// ones between single quotes with each quote inside doubled, numbers as they are. nullopt
// when the count of values is not the template's or a number is not one.
std::optional<std::string> statementText(Shape shape, const std::vector<std::string> &values);

// The gateway's reading of a statement (UTF-8): its literals in order ('' read as one quote)
// when it is exactly the shape, nullopt otherwise.
std::optional<std::vector<std::string>> matchShape(Shape shape, std::string_view sql);

} // namespace ql::engine::gateway
