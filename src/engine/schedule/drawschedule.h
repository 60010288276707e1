#pragma once
// When the next draw of a lottery is due, and the user's clock adjustment. Pure date-time
// arithmetic on the local civil time; the current time is always an argument or comes from
// an injected clock, so nothing here depends on the hour it runs.

#include "draws/lotterykind.h"
#include "text/datetime.h"

#include <optional>
#include <string>
#include <string_view>

namespace ql::engine::schedule {

using text::DateTime;

// The next expected draw time after `now` by the schedule variant: the end of the ten-minute
// block (Chongqing from 10:00 to 22:00, Jiangxi from 09:00 to 23:00), the next five-minute
// mark in Chongqing's night hours (a time exactly on one gives itself). Where that names no
// draw of the timetable (Chongqing's 02:00 to 09:59, Jiangxi's 09:00 and every time after its
// day's last draw), the timetable's next draw instead: no check is ever set for a time at
// which nothing is drawn.
DateTime nextDrawTime(draws::LotteryKind variant, const DateTime &now);

// When the watcher next looks for a draw, given the newest issue held ("" when none).
//  - The draw after the newest held is still to come: its time (after the day's last draw,
//    the next draw day's first; nothing is looked for in between).
//  - It is the draw due now and late: its time, which has passed, so the watcher looks at once
//    and every few seconds after; a draw found late never makes the next one be skipped.
//  - Otherwise (no issue, one the timetable does not know, or a table more than one draw
//    behind): nextDrawTime.
DateTime nextCheckTime(draws::LotteryKind kind, const DateTime &now, std::string_view newestIssue);

// The clock adjustment box's text as whole seconds: the text-to-number rule truncated toward
// zero ("-1.9" gives -1); empty or non-numeric texts give 0. Bounded to +-kMaxAdjustment so
// that any typed number still gives a real date.
long long adjustmentSeconds(std::string_view adjustmentText);
inline constexpr long long kMaxAdjustment = 1000000000; // about 31 years

DateTime applyAdjustment(const DateTime &t, long long seconds);
inline DateTime applyAdjustment(const DateTime &t, std::string_view adjustmentText)
{
    return applyAdjustment(t, adjustmentSeconds(adjustmentText));
}

// The check time after a new draw: nextCheckTime plus the adjustment.
DateTime nextCheckAfterNewDraw(
    draws::LotteryKind kind, const DateTime &now, std::string_view newestIssue, std::string_view adjustmentText);

// The "执行调整" button: reads the next-check box's text as a date-time and adds the
// adjustment. nullopt when the text is not a date-time; the caller then leaves the check time
// and the box as they are.
std::optional<DateTime> adjustCheckTimeText(std::string_view checkTimeText, std::string_view adjustmentText);

// Whole seconds from `now` until `target`; negative once it has passed.
inline long long secondsUntil(const DateTime &target, const DateTime &now)
{
    return text::secondsBetween(now, target);
}

// The countdown label: whole minutes, the full-width colon "：", the remaining seconds, both
// without leading zeros (125 gives "2：5", 3600 "60：0"). GBK.
std::string countdownText(long long seconds);

// The countdown label while a check runs: "刷新记录中" (GBK).
std::string refreshingText();

// A clock with the schedule functions bound to it, for the watcher's window code; tests
// construct it with a fixed clock.
class DrawSchedule {
public:
    explicit DrawSchedule(text::Clock clock = text::localNow)
        : m_clock(std::move(clock))
    {
    }

    DateTime now() const { return m_clock(); }
    DateTime nextDrawTime(draws::LotteryKind variant) const { return schedule::nextDrawTime(variant, now()); }
    DateTime nextCheckAfterNewDraw(
        draws::LotteryKind kind, std::string_view newestIssue, std::string_view adjustmentText) const
    {
        return schedule::nextCheckAfterNewDraw(kind, now(), newestIssue, adjustmentText);
    }
    long long secondsUntil(const DateTime &target) const { return schedule::secondsUntil(target, now()); }

private:
    text::Clock m_clock;
};

} // namespace ql::engine::schedule
