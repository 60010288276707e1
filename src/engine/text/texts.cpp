/*
 * Provides byte-level text helpers that take 1-based positions, with 0 meaning not found,
 * converting to std::string_view's 0-based indices internally. textBetween chains two findFrom
 * calls, and formatDateStamp reads an optional date-time text through parseDateTimeText.
 * joinValues and splitValues write and read records ended by the double-byte separator, and
 * splitting matches only on GBK character boundaries.
 */
#include "text/texts.h"

#include "text/gbk.h"

#include <cstdio>

namespace ql::engine::text {

std::size_t findFrom(std::string_view text, std::string_view needle, std::size_t from)
{
    if (from < 1)
        from = 1;
    // from may equal size + 1, so an empty needle is found just past the end; findFrom("abcabc",
    // "c", 4) searches from index 3, hits 5 and returns 6.
    if (from > text.size() + 1)
        return 0;
    std::size_t p = text.find(needle, from - 1);
    return p == std::string_view::npos ? 0 : p + 1;
}

std::string textBetween(std::string_view text, std::string_view open, std::string_view close, std::size_t from)
{
    std::size_t p = findFrom(text, open, from);
    if (p == 0)
        return std::string();
    std::size_t begin = p + open.size();
    std::size_t q = findFrom(text, close, begin);
    if (q == 0)
        return std::string();
    // For "x[ab]y" with "[" and "]" from 1: p = 2, begin = 3, q = 5, giving two bytes from index
    // 2, "ab".
    return std::string(text.substr(begin - 1, q - begin));
}

std::string_view midBytes(std::string_view text, std::size_t from, std::size_t count)
{
    if (from < 1 || from > text.size())
        return std::string_view();
    // substr cuts a count that runs past the end, so midBytes("abc", 2, 10) is "bc".
    return text.substr(from - 1, count);
}

std::string_view lastBytes(std::string_view text, std::size_t n)
{
    return n >= text.size() ? text : text.substr(text.size() - n);
}

std::string removeAll(std::string_view text, std::string_view what)
{
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    // An empty what would match at pos forever, so the loop is skipped and the text is copied
    // whole.
    while (!what.empty()) {
        std::size_t hit = text.find(what, pos);
        if (hit == std::string_view::npos)
            break;
        out.append(text.substr(pos, hit - pos));
        pos = hit + what.size();
    }
    out.append(text.substr(pos));
    return out;
}

std::string formatDateStamp(std::string_view dateTimeText, int style, const DateTime &now)
{
    DateTime t = now;
    if (!dateTimeText.empty()) {
        if (auto parsed = parseDateTimeText(dateTimeText))
            t = *parsed;
    }
    char buf[32];
    switch (style) {
    case 1:
        std::snprintf(buf, sizeof buf, "%04d0101", t.year);
        break;
    case 2:
        // For 2015-10-10 10:20:00 this gives "20151001".
        std::snprintf(buf, sizeof buf, "%04d%02d01", t.year, t.month);
        break;
    case 3:
        std::snprintf(buf, sizeof buf, "%04d%02d%02d", t.year, t.month, t.day);
        break;
    case 4:
        std::snprintf(buf, sizeof buf, "%02d%02d%02d", t.hour, t.minute, t.second);
        break;
    default:
        std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
        break;
    }
    return buf;
}

const std::string &valueSeparator()
{
    static const std::string sep = "\xA8\x92";
    return sep;
}

std::string joinValues(const std::vector<std::string> &values)
{
    std::string out;
    for (const auto &v : values) {
        out += v;
        out += valueSeparator();
    }
    return out;
}

std::vector<std::string> splitValues(std::string_view joined)
{
    // The separator is a double-byte character: a match must start on a character boundary,
    // or the trail byte of one character and the lead of the next could fake it.
    std::vector<std::string> parts;
    const std::string &sep = valueSeparator();
    std::size_t start = 0, i = 0;
    while (i < joined.size()) {
        if (joined.compare(i, sep.size(), sep) == 0) {
            parts.emplace_back(joined.substr(start, i - start));
            i += sep.size();
            start = i;
        } else {
            // A lead byte steps over its trail byte, so the separator matches only where a
            // character starts; a lead byte at the very end steps past the size and ends the loop.
            i += static_cast<std::size_t>(gbkLeadLength(static_cast<unsigned char>(joined[i])));
        }
    }
    if (start < joined.size())
        parts.emplace_back(joined.substr(start));
    return parts;
}

} // namespace ql::engine::text
