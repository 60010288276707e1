#include "feed/historyload.h"

#include "feed/parsers.h"
#include "schedule/drawschedule.h"

namespace ql::engine::feed {

using draws::LotteryKind;

HistoryLoad loadHistory(LotteryKind kind, std::string_view recordCountText, const Sources &sources,
    const Fetcher &fetch, const std::atomic<bool> *cancel)
{
    HistoryLoad load;
    RecordListSink sink(load.records);
    auto stopped = [&] {
        if (cancel && cancel->load())
            load.cancelled = true;
        return load.cancelled;
    };

    if (stopped())
        return load;
    parseChartPage(fetch(chartUrl(kind, recordCountText, sources)), sink);

    std::string latest;
    if (kind == LotteryKind::Chongqing && load.records.size() < kChartRecordsWithoutFallback) {
        if (stopped())
            return load;
        parseHistoryXml(fetch(historyFileUrl(sources)), sink);
        if (stopped())
            return load;
        latest = fetch(latestDrawUrl(kind, CheckLine::Line2, sources));
    } else {
        if (stopped())
            return load;
        latest = fetch(latestDrawUrl(kind, CheckLine::Line1, sources));
    }
    if (stopped())
        return load;

    LatestDraw draw = parseLatestDraw(latest, true);
    mergeNewer(sink, std::move(draw.issue), std::move(draw.result), false);
    return load;
}

text::DateTime firstNextCheckTime(LotteryKind kind, const text::DateTime &now)
{
    return schedule::nextDrawTime(kind, now);
}

} // namespace ql::engine::feed
