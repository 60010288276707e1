#pragma once
// The statements the program sends to the gateway, in one place for both ends: the program
// fills them in, the gateway runs exactly these and nothing else. A template is the statement
// byte for byte as the program writes it, with "?" for a quoted literal and "#" for a whole
// number; neither marker occurs in the statements themselves.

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
    InsertSiteCopy, // insert into qqsys(…) values('…','…','…',N,'…','…',1,'0')
};
inline constexpr std::size_t kShapeCount = 9;
const std::array<Shape, kShapeCount> &allShapes();

// The template in UTF-8.
std::string_view shapeTemplate(Shape shape);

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
