/*
 * Builds the watcher's GBK line-label texts and performs one latest-draw check, from URL to label,
 * without touching any table.
 */
#include "feed/watcher.h"

#include "text/gbk.h"

namespace ql::engine::feed {

using draws::LotteryKind;

std::optional<std::string> checkProgressText(LotteryKind kind, CheckLine line)
{
    if (kind == LotteryKind::Jiangxi)
        return std::nullopt;
    // Converted to GBK once, on the first Chongqing call.
    static const std::string line1 = text::gbk("正常线路检测中..."), line2 = text::gbk("备用线路检测中...");
    return line == CheckLine::Line2 ? line2 : line1;
}

std::string initialLineText()
{
    return text::gbk("正在使用正常线路");
}

std::string latestDrawLabel(const LatestDraw &draw)
{
    static const std::string open = text::gbk(" 【 "), close = text::gbk(" 】");
    return draw.issue + open + draw.result + close;
}

LatestCheck readLatestDraw(LotteryKind kind, CheckLine line, const Sources &sources, const Fetcher &fetch)
{
    LatestCheck check;
    check.url = latestDrawUrl(kind, line, sources);
    FetchAnswer answer = fetch(check.url);
    check.failure = std::move(answer.failure);
    // The body is parsed even when a failure is reported; with no "expect=" in it the draw is
    // empty and the label reads " 【  】".
    check.draw = parseLatestDraw(answer.body, false);
    check.label = latestDrawLabel(check.draw);
    return check;
}

} // namespace ql::engine::feed
