#pragma once
// The gateway's checks of a post's own fields, on what a client sent: what each field may hold
// and how its cipher texts decode. The limits and the block list are the board's rules both
// ends keep (engine/gateway/boardrules.h); the runner applies the rules that need the table
// (block list, one listed post per poster, posts per address and hour) in the same transaction
// as the insert.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ql::gateway::board {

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

// Characters (code points) of a UTF-8 text.
std::size_t characterCount(std::string_view utf8);

} // namespace ql::gateway::board
