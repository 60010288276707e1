/*
 * Works out when the watcher should next look for a draw. blockEnd guesses the end of the current
 * ten- or five-minute block from the hour alone, and nextDrawTime keeps that guess only when the
 * timetable really draws then. nextCheckTime prefers the slot after the newest held issue when
 * that draw is still to come or is the one now due. The adjustment helpers clamp a typed second
 * count and add it, and the last two functions give the GBK countdown label texts.
 */
#include "schedule/drawschedule.h"

#include "schedule/timetable.h"

#include "text/gbk.h"
#include "text/number.h"

#include <algorithm>

namespace ql::engine::schedule {

using draws::LotteryKind;

namespace {

DateTime atTime(const DateTime &day, int hour)
{
    DateTime t = day;
    t.hour = hour;
    t.minute = 0;
    t.second = 0;
    return t;
}

// The ten- and five-minute rule by the hour, which knows nothing of the hours without draws.
DateTime blockEnd(LotteryKind variant, const DateTime &now)
{
    DateTime base = now;
    // Rounds down to the ten-minute mark, so 22:07:40 becomes 22:00:00.
    base.minute -= base.minute % 10;
    base.second = 0;
    const int h = now.hour;
    if (variant == LotteryKind::Chongqing) {
        if (h >= 10 && h <= 21)
            return text::addSeconds(base, 600);
        if (h >= 3 && h <= 9)
            return atTime(now, 10);
        // Night hours: 22:03 gives 22:05, 22:07 gives 22:10, and exactly 22:05 gives itself, since
        // only a time past the half moves on.
        DateTime half = text::addSeconds(base, 300);
        return text::toSeconds(now) > text::toSeconds(half) ? text::addSeconds(base, 600) : half;
    }
    if (h >= 9 && h <= 22)
        return text::addSeconds(base, 600);
    // Before 09:00 this is today's 09:00, which no Jiangxi draw uses; after 22:59 it lies in the
    // past. Either way nextDrawTime falls back to the timetable.
    return atTime(now, 9);
}

} // namespace

DateTime nextDrawTime(LotteryKind variant, const DateTime &now)
{
    const DateTime byBlock = blockEnd(variant, now);
    // Chongqing at 02:00 guesses 02:05, which is no draw (the night draws end at 01:55), so the
    // timetable's 10:00 is used.
    if (text::toSeconds(byBlock) >= text::toSeconds(now) && isDrawTime(variant, byBlock))
        return byBlock;
    return firstDrawAfter(variant, now);
}

DateTime nextCheckTime(LotteryKind kind, const DateTime &now, std::string_view newestIssue)
{
    const auto held = readIssue(kind, newestIssue);
    if (!held)
        return nextDrawTime(kind, now);
    const IssueSlot next = slotAfter(kind, *held);
    const DateTime due = drawTime(kind, next.day, next.number);
    const auto at = text::toSeconds(due);
    const DateTime byClock = nextDrawTime(kind, now);
    // A newest draw more than a day ahead of the clock says the clock is wrong, not that the
    // next draw is that far away.
    if (at > text::toSeconds(byClock) + 86400)
        return byClock;
    // Chongqing at 10:25 holding draw 25: draw 26 (10:20) is the last one due, so 10:20 is
    // returned and checked at once. Holding draw 24, draw 25 (10:10) is older than that, so the
    // clock's 10:30 is used.
    if (at > text::toSeconds(now) || at >= text::toSeconds(lastDrawAtOrBefore(kind, now)))
        return due;
    return byClock;
}

long long adjustmentSeconds(std::string_view adjustmentText)
{
    return std::clamp(text::textToWhole(adjustmentText), -kMaxAdjustment, kMaxAdjustment);
}

DateTime applyAdjustment(const DateTime &t, long long seconds)
{
    // Clamped again because a caller may pass a count directly rather than from the text.
    return text::addSeconds(t, std::clamp(seconds, -kMaxAdjustment, kMaxAdjustment));
}

DateTime nextCheckAfterNewDraw(
    LotteryKind kind, const DateTime &now, std::string_view newestIssue, std::string_view adjustmentText)
{
    return applyAdjustment(nextCheckTime(kind, now, newestIssue), adjustmentText);
}

std::optional<DateTime> adjustCheckTimeText(std::string_view checkTimeText, std::string_view adjustmentText)
{
    auto t = text::parseDateTimeText(checkTimeText);
    if (!t)
        return std::nullopt;
    return applyAdjustment(*t, adjustmentText);
}

std::string countdownText(long long seconds)
{
    static const std::string colon = text::gbk("：");
    return std::to_string(seconds / 60) + colon + std::to_string(seconds % 60);
}

std::string refreshingText()
{
    return text::gbk("刷新记录中");
}

} // namespace ql::engine::schedule
