#include "feed/parsers.h"

#include "text/gbk.h"
#include "text/number.h"
#include "text/texts.h"

namespace ql::engine::feed {
namespace {

using text::findFrom;
using text::midBytes;
using text::removeAll;

// A chart field (issue fragment or result) is a handful of bytes on a real page. Longer ones
// only come from hostile or broken answers; bounding them keeps the scan linear and stops a
// megabyte "result" from being copied into every record.
constexpr std::size_t kMaxChartField = 64;

// findFrom for a scan whose start positions never move back: the last answer is reused while
// it still holds, so repeated searches for a marker that lies far ahead (or nowhere) cost the
// distance once instead of once per step.
class ForwardFinder {
public:
    ForwardFinder(std::string_view text, std::string_view needle)
        : m_text(text)
        , m_needle(needle)
    {
    }

    std::size_t find(std::size_t from)
    {
        if (m_asked && from >= m_from && (m_pos == 0 || m_pos >= from))
            return m_pos;
        m_asked = true;
        m_from = from;
        m_pos = findFrom(m_text, m_needle, from);
        return m_pos;
    }

    std::size_t needleSize() const { return m_needle.size(); }

private:
    std::string_view m_text;
    std::string_view m_needle;
    bool m_asked = false;
    std::size_t m_from = 0;
    std::size_t m_pos = 0;
};

struct Field {
    bool found = false;
    std::size_t begin = 0; // 1-based
    std::size_t length = 0;
};

// textBetween as positions: the text after the first `open` at or after `from` up to the
// next `close`.
Field between(ForwardFinder &open, ForwardFinder &close, std::size_t from)
{
    std::size_t p = open.find(from);
    if (p == 0)
        return {};
    std::size_t begin = p + open.needleSize();
    std::size_t q = close.find(begin);
    if (q == 0)
        return {};
    return {true, begin, q - begin};
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool hasFiveCharacters(std::string_view result)
{
    std::size_t b = 0, e = result.size();
    while (b < e && isBlank(result[b]))
        ++b;
    while (e > b && isBlank(result[e - 1]))
        --e;
    int count = 0;
    for (std::size_t i = b; i < e && count <= 5; ++count)
        i += static_cast<std::size_t>(text::gbkLeadLength(static_cast<unsigned char>(result[i])));
    return count == 5;
}

} // namespace

bool issueIsNewer(std::string_view issue, std::string_view newestIssue)
{
    return text::textToNumber(issue) > text::textToNumber(newestIssue);
}

bool mergeNewer(DrawSink &sink, std::string issue, std::string result, bool requireFiveCharacters)
{
    if (!issueIsNewer(issue, sink.newestIssue()))
        return false;
    if (requireFiveCharacters && !hasFiveCharacters(result))
        return false;
    sink.addNewest(std::move(issue), std::move(result));
    return true;
}

void parseChartPage(std::string_view text, DrawSink &sink)
{
    ForwardFinder issueOpen(text, "bg_1' >"), issueClose(text, "<");
    ForwardFinder resultOpen(text, "num'>"), resultClose(text, "<");
    std::size_t p = 160;
    while (p > 150) {
        Field frag = between(issueOpen, issueClose, p);
        if (!frag.found || frag.length == 0 || frag.length > kMaxChartField)
            break;
        std::string_view fragment = text.substr(frag.begin - 1, frag.length);
        Field res = between(resultOpen, resultClose, p);

        // The fragment's own text, searched from p: found at the latest where it was cut.
        std::string_view window = text.substr(p - 1, frag.begin - p + frag.length);
        std::size_t at = window.find(fragment);
        p = p + at + 150;

        if (res.length > kMaxChartField)
            continue;
        std::string result = res.found ? std::string(text.substr(res.begin - 1, res.length)) : std::string();
        mergeNewer(sink, "20" + removeAll(fragment, "-"), std::move(result), true);
    }
}

void parseHistoryXml(std::string_view text, DrawSink &sink)
{
    std::size_t p = 0;
    for (;;) {
        std::size_t q = findFrom(text, "expect", p + 2);
        if (q == 0)
            break;
        p = q;
        std::string issue = "20" + std::string(midBytes(text, p + 8, 9));
        std::string result = removeAll(midBytes(text, p + 29, 9), ",");
        mergeNewer(sink, std::move(issue), std::move(result), true);
    }
}

bool isWholeResult(std::string_view result)
{
    if (result.size() != 5)
        return false;
    for (char c : result)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool mergeLatestDraw(DrawSink &sink, const LatestDraw &draw)
{
    return isWholeResult(draw.result) && mergeNewer(sink, draw.issue, draw.result, false);
}

LatestDraw parseLatestDraw(std::string_view text, bool requireIssueAbove10000)
{
    std::size_t p = findFrom(text, "expect=", 2);
    if (p == 0)
        return {};
    LatestDraw draw;
    draw.issue = std::string(midBytes(text, p + 8, 11));
    if (requireIssueAbove10000 && !(text::textToNumber(draw.issue) > 10000))
        return {};
    // No "code=" after the issue: the record has no result.
    if (std::size_t q = findFrom(text, "code=", p + 2))
        draw.result = removeAll(midBytes(text, q + 6, 9), ",");
    return draw;
}

} // namespace ql::engine::feed
