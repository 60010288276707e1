#include "feed/historyload.h"

#include "feed/parsers.h"
#include "schedule/drawschedule.h"

namespace ql::engine::feed {

using draws::LotteryKind;

namespace {

// The record list, telling the progress of each record it takes.
class ProgressSink final : public DrawSink {
public:
    // Wraps a RecordListSink so that each accepted issue is reported before it is stored. It keeps
    // a reference to the progress function, which must outlive the sink.
    ProgressSink(std::vector<draws::DrawLine> &records, const LoadProgress &progress)
        : m_list(records)
        , m_progress(progress)
    {
    }
    std::string newestIssue() const override { return m_list.newestIssue(); }
    void addNewest(std::string issue, std::string result) override
    {
        if (m_progress)
            m_progress(issue);
        m_list.addNewest(std::move(issue), std::move(result));
    }

private:
    RecordListSink m_list;
    const LoadProgress &m_progress;
};

} // namespace

HistoryLoad loadHistory(LotteryKind kind, std::string_view recordCountText, const Sources &sources,
    const Fetcher &fetch, const std::atomic<bool> *cancel, const LoadProgress &progress)
{
    HistoryLoad load;
    ProgressSink sink(load.records, progress);
    // Checked before each request and before the merge. Once set, load.cancelled stays set and the
    // load returns what it has so far.
    auto stopped = [&] {
        if (cancel && cancel->load())
            load.cancelled = true;
        return load.cancelled;
    };
    // A failed request's reason is recorded, but its answer is still returned; its empty body
    // gives the parsers no records.
    auto get = [&](const std::string &url) {
        FetchAnswer answer = fetch(url);
        if (!answer.answered())
            load.failures.push_back(answer.failure);
        return answer;
    };

    if (stopped())
        return load;
    const FetchAnswer chart = get(chartUrl(kind, recordCountText, sources));
    parseChartPage(chart.body, sink);
    bool historyAnswered = chart.answered();

    FetchAnswer latest;
    if (kind == LotteryKind::Chongqing && load.records.size() < kChartRecordsWithoutFallback) {
        if (stopped())
            return load;
        const FetchAnswer file = get(historyFileUrl(sources));
        parseHistoryXml(file.body, sink);
        // When the fallback runs, only the history file's answer counts toward whole; the chart's
        // is overwritten.
        historyAnswered = file.answered();
        if (stopped())
            return load;
        latest = get(latestDrawUrl(kind, CheckLine::Line2, sources));
    } else {
        if (stopped())
            return load;
        latest = get(latestDrawUrl(kind, CheckLine::Line1, sources));
    }
    if (stopped())
        return load;

    mergeLatestDraw(sink, parseLatestDraw(latest.body, true));
    // whole needs both the history source and the latest-draw request to have answered, however
    // many records they gave.
    load.whole = historyAnswered && latest.answered();
    return load;
}

text::DateTime firstNextCheckTime(LotteryKind kind, const text::DateTime &now, std::string_view newestIssue)
{
    return schedule::nextCheckTime(kind, now, newestIssue);
}

std::string lotteryName(LotteryKind kind)
{
    return kind == LotteryKind::Chongqing ? "重庆时时彩" : "江西时时彩";
}

LoadOutcome judgeLoad(const HistoryLoad &load, LotteryKind kind, std::size_t held, LotteryKind heldKind)
{
    LoadOutcome out;
    // Every failure reason is joined with newlines, in order, whatever the outcome.
    for (const std::string &why : load.failures)
        out.details += (out.details.empty() ? "" : "\n") + why;
    // A whole load with records replaces the table with no notice.
    if (load.whole && !load.records.empty()) {
        out.replaceTable = true;
        return out;
    }
    const std::string came = load.records.empty() ? std::string("没有取到开奖记录")
                                                  : "只取到 " + std::to_string(load.records.size()) + " 期";
    // With an empty table the short load is taken; a load that brought no records gets no notice
    // here.
    if (held == 0) {
        // Nothing to keep: what came is shown. An empty table has its own notice of the sources.
        out.replaceTable = true;
        if (!load.records.empty())
            out.notice = lotteryName(kind) + "的开奖记录没有取全：" + came + "。";
        return out;
    }
    // The held table is kept. When no request failed, a fixed text still explains why.
    if (out.details.empty())
        out.details = "数据源的应答中没有开奖记录。";
    // For example, with 300 Chongqing draws held and a Jiangxi load of 4, the notice names Jiangxi
    // as failed and Chongqing's 300 draws as kept.
    out.notice = "导入" + lotteryName(kind) + "开奖记录失败（" + came + "），保留原有的" + lotteryName(heldKind)
        + "开奖记录（" + std::to_string(held) + " 期）。";
    return out;
}

} // namespace ql::engine::feed
