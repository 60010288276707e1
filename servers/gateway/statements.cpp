#include "statements.h"

#include <array>

namespace ql::gateway {
namespace {

// In a template, '?' stands for a quoted literal and '#' for a whole number; every other byte
// must stand in the statement as it is. Neither marker occurs in the program's statements.
constexpr char kQuoted = '?';
constexpr char kNumber = '#';
// A number long enough for any id or count, short enough to never overflow 64 bits.
constexpr std::size_t kMaxDigits = 18;

struct Template {
    ShapeInfo info;
    std::string_view text;
};

const std::array<Template, 9> kTemplates = {{
    {{Shape::ConfigByVersion, Path::Primary, Access::Query, "config-by-version"}, "select * from 配置 where 版本=?"},
    {{Shape::ConfigById, Path::Primary, Access::Query, "config-by-id"}, "select * from 配置 where id=#"},
    {{Shape::ConfigInfoByVersion, Path::Primary, Access::Query, "config-info-by-version"},
        "select 信息 from 配置 where 版本=?"},
    {{Shape::PinnedPosts, Path::Primary, Access::Query, "pinned-posts"},
        "select  * from 广告 where 级别 > ? order by 级别 desc"},
    {{Shape::RecentPosts, Path::Primary, Access::Query, "recent-posts"},
        "select top # * from 广告 where 级别 < ? order by id desc"},
    {{Shape::PostById, Path::Primary, Access::Query, "post-by-id"}, "Select * from 广告 where id=#"},
    {{Shape::CountView, Path::Primary, Access::Execute, "count-view"}, "update 广告 set 备注1=? where  id=#"},
    {{Shape::InsertPost, Path::Primary, Access::Execute, "insert-post"},
        "Insert into 广告 (标题,内容,时间,发布人,级别,备注1,备注2,备注3) values (?,?,?,?,?,?,?,?)"},
    {{Shape::InsertSiteCopy, Path::Secondary, Access::Execute, "insert-site-copy"},
        "insert into qqsys(name,jieshao,qunadmin,QQ,ip,leibie,yz,sf) values(?,?,?,#,?,?,1,'0')"},
}};

// A literal from its opening quote: '' inside stands for one quote, the first lone quote ends
// it. Returns the position after the closing quote, or npos when it never closes.
std::size_t readQuoted(std::string_view sql, std::size_t at, std::string &value)
{
    if (at >= sql.size() || sql[at] != '\'')
        return std::string_view::npos;
    for (std::size_t i = at + 1; i < sql.size(); ++i) {
        if (sql[i] != '\'') {
            value += sql[i];
        } else if (i + 1 < sql.size() && sql[i + 1] == '\'') {
            value += '\'';
            ++i;
        } else {
            return i + 1;
        }
    }
    return std::string_view::npos;
}

std::size_t readNumber(std::string_view sql, std::size_t at, std::string &value)
{
    std::size_t end = at;
    while (end < sql.size() && sql[end] >= '0' && sql[end] <= '9')
        ++end;
    if (end == at || end - at > kMaxDigits)
        return std::string_view::npos;
    value.assign(sql.substr(at, end - at));
    return end;
}

std::optional<std::vector<std::string>> matchTemplate(std::string_view text, std::string_view sql)
{
    std::vector<std::string> values;
    std::size_t at = 0;
    for (const char t : text) {
        if (t == kQuoted || t == kNumber) {
            std::string value;
            at = t == kQuoted ? readQuoted(sql, at, value) : readNumber(sql, at, value);
            if (at == std::string_view::npos)
                return std::nullopt;
            values.push_back(std::move(value));
        } else if (at < sql.size() && sql[at] == t) {
            ++at;
        } else {
            return std::nullopt;
        }
    }
    if (at != sql.size())
        return std::nullopt;
    return values;
}

} // namespace

const ShapeInfo &shapeInfo(Shape shape)
{
    for (const auto &t : kTemplates)
        if (t.info.shape == shape)
            return t.info;
    return kTemplates.front().info;
}

std::optional<Statement> matchStatement(std::string_view sql)
{
    for (const auto &t : kTemplates) {
        if (auto values = matchTemplate(t.text, sql))
            return Statement {t.info.shape, std::move(*values)};
    }
    return std::nullopt;
}

} // namespace ql::gateway
