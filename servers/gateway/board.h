#pragma once
// The information board's rules that need no database: what a post's fields may hold, how its
// cipher texts decode, and the block list's form. The store applies the rules that need the
// table (block list, one listed post per poster, posts per address and hour) in the same
// transaction as the insert.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ql::gateway::board {

// The content box takes 250 characters; a title gets the same room as a line of the board.
inline constexpr std::size_t kMaxTitleChars = 100;
inline constexpr std::size_t kMaxContentChars = 250;
inline constexpr std::size_t kMaxAddressChars = 256;
inline constexpr std::size_t kMaxQqDigits = 20;
// The site copy's content has each blank written "&nbsp;" and each line break "<br>".
inline constexpr std::size_t kMaxSiteContentChars = kMaxContentChars * 6;
inline constexpr int kPostsPerHour = 5;
inline constexpr int kListedOrdinaryPosts = 30;

// A post as the insert statement carries it, in the column order 标题 … 备注3.
struct PostFields {
    std::string title, content, time, poster, level, views, web, qq;
};
PostFields postFields(const std::vector<std::string> &values);

// Title and content decoded (UTF-8), once the fields have passed.
struct PlainPost {
    std::string title;
    std::string content;
};

// Why a post is refused, for the log; empty when its own fields pass. Fills `plain`.
std::string checkPost(const PostFields &post, PlainPost &plain);

// The site copy's fields (name, jieshao, qunadmin, QQ, ip, leibie): empty when they pass.
std::string checkSiteCopy(const std::vector<std::string> &values);

// A board text: the plain UTF-8 text of a cipher text made under the empty key, or nullopt
// when it is not such a text (not hex, a hidden zero byte, not GBK, a control character) or
// has more than `maxChars` characters.
std::optional<std::string> decodeBoardText(std::string_view cipher, std::size_t maxChars);

// A poster identity as the program sends it: a decimal text of at least 3 digits, or six
// two-digit upper-case hex numbers joined by "-".
bool isPosterIdentity(std::string_view poster);

// The block list of record id=3: items separated by "|$". Empty items mean nothing here (an
// empty list, or a stray separator, must not block every post).
std::vector<std::string> splitBlockList(std::string_view field);
std::string joinBlockList(const std::vector<std::string> &items);
inline constexpr std::string_view kBlockSeparator = "|$";

// "blocked-poster" or "blocked-word" when an item is the poster or stands in one of the texts.
std::string checkBlockList(
    const std::vector<std::string> &items, std::string_view poster, const std::vector<std::string_view> &texts);

// Characters (code points) of a UTF-8 text.
std::size_t characterCount(std::string_view utf8);

} // namespace ql::gateway::board
