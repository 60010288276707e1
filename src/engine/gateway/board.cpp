/*
 * Builds a message board's rows and posts from query answers, checks drafts before publishing, and
 * writes the statements that insert posts, count views and copy a post to a site. Each answer row
 * is split by rowFields, and its fields are read by 1-based position through field. Titles and
 * contents are stored encoded: they are decoded with cipher::DecodeText when read and encoded with
 * EncodeText when inserted. Every user-facing message is GBK text.
 */
#include "gateway/board.h"

#include "cipher/textcipher.h"
#include "gateway/remoteconfig.h"
#include "gateway/statements.h"
#include "text/gbk.h"
#include "text/number.h"

#include <algorithm>

namespace ql::engine::gateway {
namespace {

using text::gbk;

// Positions count from 1. Position 0, or one past the end, gives an empty string instead of
// failing, so a short row reads as blanks.
std::string field(const std::vector<std::string> &fields, std::size_t n)
{
    return n >= 1 && n <= fields.size() ? fields[n - 1] : std::string();
}

std::string decoded(const std::string &cipher)
{
    return cipher::DecodeText(cipher, "");
}

// The next search starts just past the inserted text, so a replacement that itself contains `what`
// is not matched again.
std::string replaceAll(std::string text, std::string_view what, std::string_view with)
{
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

} // namespace

// Pinned rows come first, then recent ones. Each row's number is its 1-based position across both
// lists: two pinned rows and one recent row get 1, 2 and 3.
std::vector<BoardRow> boardRows(const QueryAnswer &pinned, const QueryAnswer &recent)
{
    std::vector<BoardRow> rows;
    auto add = [&rows](const QueryAnswer &answer, bool isPinned) {
        for (const std::string &row : answer.rows) {
            const auto fields = rowFields(row);
            rows.push_back({field(fields, 1), static_cast<int>(rows.size()) + 1, isPinned, decoded(field(fields, 2)),
                field(fields, 7), field(fields, 5)});
        }
    };
    add(pinned, true);
    add(recent, false);
    return rows;
}

std::string rowMark(const BoardRow &row)
{
    return row.pinned ? gbk("顶") : gbk("普");
}

// Nothing is read unless recordField(answer, 1) holds, and then only the first row is used. An
// empty field 8 falls back to the default web address.
std::optional<BoardPost> readBoardPost(const QueryAnswer &answer, std::string_view defaultWebAddress)
{
    if (!recordField(answer, 1))
        return std::nullopt;
    const auto fields = rowFields(answer.rows.front());
    BoardPost post;
    post.title = decoded(field(fields, 2));
    post.content = decoded(field(fields, 3));
    post.time = field(fields, 4);
    post.webAddress = field(fields, 8).empty() ? std::string(defaultWebAddress) : field(fields, 8);
    post.qq = field(fields, 9);
    // The contact link is built only when the number passes isStatementNumber.
    if (isStatementNumber(post.qq))
        post.qqLink = "tencent://message/?uin=" + post.qq + "&Site";
    post.views = field(fields, 7);
    return post;
}

// For stored views "41" the count becomes 42. If the shown views already read 42 or more, there is
// no statement; otherwise CountView gets 42 and the id.
std::optional<std::string> viewUpdate(const BoardPost &post, std::string_view shownViews, std::string_view id)
{
    const long long views = text::textToWhole(post.views) + 1;
    if (static_cast<double>(views) <= text::textToNumber(shownViews))
        return std::nullopt;
    return statementText(Shape::CountView, {std::to_string(views), std::string(id)});
}

std::optional<std::string> draftRefusal(const std::vector<BoardRow> &rows, const PostDraft &draft)
{
    if (rows.empty())
        return gbk("信息读取失败，请刷新展示正常显示数据后再提交，或与管理人员联系处理！");
    if (draft.content.empty() || draft.title.empty() || draft.qq.empty())
        return gbk("发布的内容标题或发布的内容,或者发布联系QQ为必写项目！");
    if (!isStatementNumber(draft.qq))
        return gbk("联系QQ号码只能由数字组成！");
    return std::nullopt;
}

// The checks run in order: the draft checks, then any listed row by the same identity (the refusal
// names that row's title), then the block list if one is given. A missing list skips the last
// check.
std::optional<std::string> publishRefusal(const std::vector<BoardRow> &rows, const PostDraft &draft,
    std::string_view identity, const std::optional<std::vector<std::string>> &blockList)
{
    if (auto refusal = draftRefusal(rows, draft))
        return refusal;
    for (const BoardRow &row : rows) {
        if (row.poster == identity)
            return gbk("    你的电脑软件无法识别或你发布的信息还在系统记录内，请等待你的记录信息自动清除后再提交！\r\n"
                       "已提交标题：")
                + row.title;
    }
    if (!blockList)
        return std::nullopt;
    switch (matchBlockList(*blockList, identity, {draft.content, draft.title})) {
    case BlockMatch::Poster:
        return gbk("你的电脑已被系统列入黑名单，不可在系统内提交任何信息！");
    case BlockMatch::Word:
        return gbk("你发布的信息存在系统屏蔽内容，提交失败！");
    case BlockMatch::None:
        break;
    }
    return std::nullopt;
}

std::string postStatement(
    const PostDraft &draft, std::string_view time, std::string_view identity, std::string_view defaultWebAddress)
{
    const std::string web = draft.webAddress.empty() ? std::string(defaultWebAddress) : draft.webAddress;
    // Title and content go in encoded, and the two counters start at "0".
    return *statementText(Shape::InsertPost,
        {cipher::EncodeText(draft.title, ""), cipher::EncodeText(draft.content, ""), std::string(time),
            std::string(identity), "0", "0", web, draft.qq});
}

std::string siteContent(std::string_view content)
{
    // For example, "a b\r\nc" becomes "a&nbsp;b<br>c".
    return replaceAll(replaceAll(std::string(content), " ", "&nbsp;"), "\r\n", "<br>");
}

std::string siteCopyStatement(const PostDraft &draft, std::string_view callerAddress, std::string_view stamp)
{
    // Title and content go in unencoded here. An empty string is returned when statementText gives
    // no statement.
    return statementText(Shape::InsertSiteCopy,
        {draft.title, siteContent(draft.content), draft.webAddress, draft.qq, std::string(callerAddress),
            std::string(stamp)})
        .value_or(std::string());
}

namespace boardmessages {
std::string notReady()
{
    return gbk("程序初始化没有全部完成，请稍候后查看！");
}
std::string published()
{
    return gbk("你的信息已成功发布！");
}
std::string publishedTitle()
{
    return gbk("恭喜");
}
std::string insertFailed()
{
    return gbk("新加失败，请重新提交！");
}
// The numeric answer is appended to the message.
std::string siteCopyFailed(long long answer)
{
    return gbk("网站同步发布信息失败，如果需要与网站同步发布，请与管理员联系！") + std::to_string(answer);
}
std::string siteCopyFailedTitle()
{
    return gbk("失败");
}
} // namespace boardmessages

} // namespace ql::engine::gateway
