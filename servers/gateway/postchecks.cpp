/*
 * Checks the fields of a client's post or site copy before the gateway stores them. postFields
 * lays the statement's values onto PostFields by position. checkPost then tests level and views,
 * decodes title and content through decodeBoardText, and checks poster, web address and qq. It
 * returns the first failing field's name, or empty. Only on success does it move the decoded texts
 * into plain. checkSiteCopy checks six plain values without decoding. All character limits count
 * code points through characterCount.
 */
#include "postchecks.h"

#include "gateway/boardrules.h"

#include "cipher/textcipher.h"
#include "text/gbk.h"

#include <algorithm>

namespace ql::gateway::board {
namespace {

using engine::gateway::kMaxAddressCharacters;
using engine::gateway::kMaxContentCharacters;
using engine::gateway::kMaxQqDigits;
using engine::gateway::kMaxSiteContentCharacters;
using engine::gateway::kMaxTitleCharacters;

// The cipher text's salt: 4 bytes written as 8 hex digits.
constexpr std::size_t kSaltDigits = 8;
// Bounds the all-digit poster form: 3 to 40 digits pass.
constexpr std::size_t kMaxIdentityDigits = 40;
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool isDigits(std::string_view s)
{
    // An empty text is refused, so an empty qq or stamp fails here.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Line breaks and tabs are text; every other control character is not.
bool hasControl(std::string_view s, bool allowBreaks)
{
    return std::any_of(s.begin(), s.end(), [allowBreaks](char c) {
        const auto u = static_cast<unsigned char>(c);
        if (allowBreaks && (c == '\r' || c == '\n' || c == '\t'))
            return false;
        return u < 0x20 || u == 0x7F;
    });
}

bool isPlainText(std::string_view s, std::size_t maxChars, bool allowBreaks)
{
    return characterCount(s) <= maxChars && !hasControl(s, allowBreaks);
}

} // namespace

std::size_t characterCount(std::string_view utf8)
{
    // Counts each byte that is not a continuation byte (10xxxxxx), so "é" (0xC3 0xA9) counts one;
    // malformed UTF-8 is counted, not refused.
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

PostFields postFields(const std::vector<std::string> &values)
{
    PostFields p;
    std::string *fields[] = {&p.title, &p.content, &p.time, &p.poster, &p.level, &p.views, &p.web, &p.qq};
    // Missing values leave later fields empty and extra values are ignored; six values leave web
    // and qq empty.
    for (std::size_t i = 0; i < std::size(fields) && i < values.size(); ++i)
        *fields[i] = values[i];
    return p;
}

// With maxChars 30, at most 8 + 120 = 128 hex digits are accepted before decoding.
std::optional<std::string> decodeBoardText(std::string_view cipher, std::size_t maxChars)
{
    // A GBK character is at most two bytes, each written as two digits.
    if (cipher.size() <= kSaltDigits || cipher.size() > kSaltDigits + 4 * maxChars || cipher.size() % 2 != 0
        || !std::all_of(cipher.begin(), cipher.end(), isHexDigit))
        return std::nullopt;
    // With 8 + 10 digits the plain text must be exactly 5 bytes, or the length check below refuses
    // it.
    const std::string plain = engine::cipher::DecodeText(cipher, "");
    // Decoding stops at a zero byte: whatever followed it would be stored but never shown.
    if (plain.size() * 2 + kSaltDigits != cipher.size() || !engine::text::isWholeGbk(plain))
        return std::nullopt;
    std::string utf8 = engine::text::gbkToUtf8(plain);
    // A decoded text holding kReplacement is refused, as is one with control characters other than
    // breaks and tabs.
    if (utf8.find(kReplacement) != std::string::npos || !isPlainText(utf8, maxChars, true))
        return std::nullopt;
    return utf8;
}

bool isPosterIdentity(std::string_view poster)
{
    if (isDigits(poster))
        return poster.size() >= 3 && poster.size() <= kMaxIdentityDigits;
    if (poster.size() != 17)
        return false;
    for (std::size_t i = 0; i < poster.size(); ++i) {
        const char c = poster[i];
        // Positions 2, 5, 8, 11 and 14 must be '-', the rest upper-case hex, as in
        // "0A-1B-2C-3D-4E-5F".
        const bool ok = i % 3 == 2 ? c == '-' : ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'));
        if (!ok)
            return false;
    }
    return true;
}

std::string checkPost(const PostFields &post, PlainPost &plain)
{
    // The checks run in this order; plain is written only once every check has passed.
    if (post.level != "0")
        return "level";
    if (post.views != "0")
        return "views";
    auto title = decodeBoardText(post.title, kMaxTitleCharacters);
    if (!title)
        return "title";
    auto content = decodeBoardText(post.content, kMaxContentCharacters);
    if (!content)
        return "content";
    if (!isPosterIdentity(post.poster))
        return "poster";
    if (!isPlainText(post.web, kMaxAddressCharacters, false))
        return "web-address";
    if (!isDigits(post.qq) || post.qq.size() > kMaxQqDigits)
        return "qq";
    plain.title = std::move(*title);
    plain.content = std::move(*content);
    return {};
}

std::string checkSiteCopy(const std::vector<std::string> &values)
{
    if (values.size() != 6)
        return "fields";
    // values[4] is never checked here.
    const std::string &name = values[0], &content = values[1], &web = values[2], &stamp = values[5];
    if (name.empty() || !isPlainText(name, kMaxTitleCharacters, false))
        return "name";
    if (content.empty() || !isPlainText(content, kMaxSiteContentCharacters, false))
        return "content";
    if (!isPlainText(web, kMaxAddressCharacters, false))
        return "web-address";
    // Only the length is checked: unlike checkPost, an empty or non-digit qq passes.
    if (values[3].size() > kMaxQqDigits)
        return "qq";
    if (stamp.size() != 14 || !isDigits(stamp))
        return "stamp";
    return {};
}

} // namespace ql::gateway::board
