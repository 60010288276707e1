#pragma once
// The history load of a lottery, without windows: it fetches the chart page, for Chongqing
// falls back to the first draw site's history file when the chart gave fewer than 10
// records, and reads the latest-draw file. It starts from an empty table (the load begins by
// clearing it) and returns the accepted records, so a worker thread can run it while the UI
// thread owns the DrawTable and adds the records afterwards.

#include "draws/drawfile.h"
#include "draws/lotterykind.h"
#include "feed/sources.h"
#include "text/datetime.h"

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ql::engine::feed {

// What one request of the feed gave: the body of an answer, or why none came. The readers
// treat both alike (no records); the load tells from it whether it got what it asked for.
struct FetchAnswer {
    std::string body;
    std::string failure; // "URL: reason" (UTF-8); empty when the source answered

    FetchAnswer() = default;
    FetchAnswer(std::string answered)
        : body(std::move(answered))
    {
    }
    static FetchAnswer failed(std::string why)
    {
        FetchAnswer a;
        a.failure = std::move(why);
        return a;
    }
    bool answered() const { return failure.empty(); }
};

// Fetches a URL: the body of a 2xx answer, or the failure (unreachable, timed out, cancelled,
// error status, too large). It may be called on any thread.
using Fetcher = std::function<FetchAnswer(const std::string &url)>;

struct HistoryLoad {
    // In the order accepted, which is oldest first: adding them with addNewest in this order
    // to a cleared DrawTable gives the table the load would have built.
    std::vector<draws::DrawLine> records;
    // Set when the cancel flag stopped the load between two requests; the records are then
    // partial and should be dropped.
    bool cancelled = false;
    // Every source that answered that the load needed: the history (the chart, or Chongqing's
    // history file when the chart gave too few) and the latest-draw file. A load that is not
    // whole may lack any number of draws.
    bool whole = false;
    // Why requests failed, in order, also those the load could do without (UTF-8).
    std::vector<std::string> failures;
};

// Told of each record the load accepts (GBK issue), on the loading thread.
using LoadProgress = std::function<void(const std::string &issue)>;

// `recordCountText` is the record count as typed (GBK); only the Chongqing chart query uses
// it. `cancel` and `progress` may be null.
HistoryLoad loadHistory(draws::LotteryKind kind, std::string_view recordCountText, const Sources &sources,
    const Fetcher &fetch, const std::atomic<bool> *cancel = nullptr, const LoadProgress &progress = {});

// The next check time a load of `kind` sets, given the newest issue it left in the table: the
// watcher's rule (schedule::nextCheckTime), without the clock adjustment.
text::DateTime firstNextCheckTime(draws::LotteryKind kind, const text::DateTime &now, std::string_view newestIssue);

// What becomes of the table a load ends on. A load that brought nothing, or fewer than it
// asked for, keeps the draws held: a short outage of a source must not wipe a day's history.
// Only an empty table takes a short load, since some draws beat none.
struct LoadOutcome {
    bool replaceTable = false;
    // For the user when the load fell short (UTF-8), empty otherwise; `details` says why.
    std::string notice;
    std::string details;
};
// `held` is the number of draws in the table, `heldKind` their lottery.
LoadOutcome judgeLoad(const HistoryLoad &load, draws::LotteryKind kind, std::size_t held, draws::LotteryKind heldKind);

// The lottery's name as the lottery box shows it (UTF-8).
std::string lotteryName(draws::LotteryKind kind);

// Fewer chart records than this switch Chongqing to the history file.
inline constexpr std::size_t kChartRecordsWithoutFallback = 10;

} // namespace ql::engine::feed
