#pragma once
// The information board without windows: the rows of its list, a post as the read panel shows
// it, the view count, the checks before publishing with their messages, and the statements
// of a post and of its copy on the maker's site. Texts are GBK; titles and contents travel in
// the text cipher under the empty key.

#include "gateway/boardrules.h"
#include "gateway/protocol.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ql::engine::gateway {

// One row of 信息表格.
struct BoardRow {
    std::string id; // the row header, hidden
    int number = 0; // 序号, from 1
    bool pinned = false; // 顶 (coloured) or 普
    std::string title; // decoded
    std::string views; // 浏览数
    std::string poster; // 发起人, hidden
};

// The pinned posts (all of them, in the order answered), then the 30 newest ordinary ones,
// numbered 1, 2, … in that order.
std::vector<BoardRow> boardRows(const QueryAnswer &pinned, const QueryAnswer &recent);
std::string rowMark(const BoardRow &row); // "顶" / "普"

// A post as the read panel shows it.
struct BoardPost {
    std::string title; // decoded
    std::string content; // decoded
    std::string time;
    std::string webAddress; // the default web address when the post has none
    // "tencent://message/?uin=" + QQ number + "&Site"; empty when the number is not all digits,
    // so that no post makes the messenger's link into another.
    std::string qqLink;
    std::string qq; // the QQ number as posted
    std::string views;
};
// nullopt when the post's query does not answer exactly one row.
std::optional<BoardPost> readBoardPost(const QueryAnswer &answer, std::string_view defaultWebAddress);

// The view count's update after a reading: the post's count + 1 when that is above what the
// row shows, else nullopt (nothing to send).
std::optional<std::string> viewUpdate(const BoardPost &post, std::string_view shownViews, std::string_view id);

// What a user types to publish.
struct PostDraft {
    std::string title;
    std::string content;
    std::string webAddress;
    std::string qq;
};
// The checks before a post is sent, in order; the message to show for the first that fails.
// `blockList` is nullopt when the record could not be read (the list is then skipped).
std::optional<std::string> publishRefusal(const std::vector<BoardRow> &rows, const PostDraft &draft,
    std::string_view identity, const std::optional<std::vector<std::string>> &blockList);
// The first checks, which need neither the computer's identity nor the block list: no rows
// listed, required fields, a QQ number that is not all digits (it stands unquoted in the site
// copy).
std::optional<std::string> draftRefusal(const std::vector<BoardRow> &rows, const PostDraft &draft);

// The insert of a post; the web address is the default one when the draft has none.
std::string postStatement(
    const PostDraft &draft, std::string_view time, std::string_view identity, std::string_view defaultWebAddress);
// The copy on the site: blanks as "&nbsp;", line breaks as "<br>", the web address as typed.
std::string siteContent(std::string_view content);
std::string siteCopyStatement(const PostDraft &draft, std::string_view callerAddress, std::string_view stamp);

// Messages of the board (GBK).
namespace boardmessages {
std::string notReady(); // "程序初始化没有全部完成，请稍候后查看！"
std::string published(); // "你的信息已成功发布！"
std::string publishedTitle(); // "恭喜"
std::string insertFailed(); // "新加失败，请重新提交！"
std::string siteCopyFailed(long long answer); // "网站同步发布信息失败，…" + answer
std::string siteCopyFailedTitle(); // "失败"
} // namespace boardmessages

} // namespace ql::engine::gateway
