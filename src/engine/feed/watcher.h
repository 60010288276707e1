#pragma once
// The engine side of the new-draw watcher: which file a check reads, what the line label
// shows, and whether the draw it found is new. The timer, the labels and the follow-up
// actions belong to the main window.

#include "draws/lotterykind.h"
#include "feed/historyload.h"
#include "feed/parsers.h"
#include "feed/sources.h"

#include <optional>
#include <string>
#include <string_view>

namespace ql::engine::feed {

// The line label's text while a Chongqing check waits ("正常线路检测中..." for line 1,
// "备用线路检测中..." for line 2), GBK; Jiangxi shows no progress text.
std::optional<std::string> checkProgressText(draws::LotteryKind kind, CheckLine line);

// The line label's initial text, "正在使用正常线路" (GBK).
std::string initialLineText();

// The line label after a check: issue + " 【 " + result + " 】" (GBK), also when both are
// empty.
std::string latestDrawLabel(const LatestDraw &draw);

// A check's finding is new when its issue, as a number, is above the table's newest (0 for
// an empty table). Add it with mergeLatestDraw on the thread that owns the table, which
// applies the same test again, so two checks never add one draw twice.
inline bool isNewDraw(std::string_view issue, std::string_view newestIssue)
{
    return issueIsNewer(issue, newestIssue);
}

struct LatestCheck {
    std::string url; // what was read
    LatestDraw draw; // without the 10000 rule
    std::string label; // latestDrawLabel(draw)
    std::string failure; // why no answer came (UTF-8), empty when one did
};

// One look at the latest-draw file: fetch and read it. Safe on a worker thread; it touches no
// table.
LatestCheck readLatestDraw(draws::LotteryKind kind, CheckLine line, const Sources &sources, const Fetcher &fetch);

} // namespace ql::engine::feed
