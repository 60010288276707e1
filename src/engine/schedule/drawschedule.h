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

// The next expected draw time after `now` by the schedule variant. Chongqing: every 10
// minutes from 10:00 to 22:00, every 5 minutes in the hours 22-2, 10:00 as the first draw
// after 03:00. Jiangxi: every 10 minutes in the hours 9-22, otherwise today's 09:00 (which
// during hour 23 lies in the past).
DateTime nextDrawTime(draws::LotteryKind variant, const DateTime &now);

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

// The check time after a new draw: the lottery's own variant plus the adjustment.
DateTime nextCheckAfterNewDraw(draws::LotteryKind kind, const DateTime &now, std::string_view adjustmentText);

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
    DateTime nextCheckAfterNewDraw(draws::LotteryKind kind, std::string_view adjustmentText) const
    {
        return schedule::nextCheckAfterNewDraw(kind, now(), adjustmentText);
    }
    long long secondsUntil(const DateTime &target) const { return schedule::secondsUntil(target, now()); }

private:
    text::Clock m_clock;
};

} // namespace ql::engine::schedule
