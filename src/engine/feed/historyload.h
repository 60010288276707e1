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

// Fetches a URL and returns the body bytes; "" for any failure (unreachable, timed out,
// cancelled, error status, too large). It may be called on any thread.
using Fetcher = std::function<std::string(const std::string &url)>;

struct HistoryLoad {
    // In the order accepted, which is oldest first: adding them with addNewest in this order
    // to a cleared DrawTable gives the table the load would have built.
    std::vector<draws::DrawLine> records;
    // Set when the cancel flag stopped the load between two requests; the records are then
    // partial and should be dropped.
    bool cancelled = false;
};

// `recordCountText` is the record count as typed (GBK); only the Chongqing chart query uses
// it. `cancel` may be null.
HistoryLoad loadHistory(draws::LotteryKind kind, std::string_view recordCountText, const Sources &sources,
    const Fetcher &fetch, const std::atomic<bool> *cancel = nullptr);

// The next check time a load of `kind` sets: that lottery's own schedule, without the clock
// adjustment. (Jiangxi's countdown on Chongqing's schedule would count to draws that never come,
// then look for them every few seconds through the night.)
text::DateTime firstNextCheckTime(draws::LotteryKind kind, const text::DateTime &now);

// Fewer chart records than this switch Chongqing to the history file.
inline constexpr std::size_t kChartRecordsWithoutFallback = 10;

} // namespace ql::engine::feed
