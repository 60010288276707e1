/*
 * Maps issue numbers to scheduled times and back. drawOffsetSeconds holds each lottery's timetable
 * as seconds after midnight, and drawTime and issueText turn a day and a number into a time or an
 * issue text. readIssue and slotAfter parse an issue and step to the next one across midnight.
 * firstDrawAfter and lastDrawAtOrBefore search day by day through the timetable, and isDrawTime
 * uses the second to test whether a time is exactly a draw.
 */
#include "schedule/timetable.h"

#include <cstdio>

namespace ql::engine::schedule {

using draws::LotteryKind;
using text::addSeconds;
using text::fromSeconds;
using text::toSeconds;

namespace {

constexpr std::int64_t kDay = 86400;

DateTime midnight(const DateTime &t)
{
    return {t.year, t.month, t.day, 0, 0, 0};
}

DateTime dayAfter(const DateTime &day, std::int64_t days)
{
    // Going through the second count lets month and year ends carry over.
    return midnight(fromSeconds(toSeconds(midnight(day)) + days * kDay));
}

} // namespace

int drawsPerDay(LotteryKind kind)
{
    return kind == LotteryKind::Chongqing ? 120 : 84;
}

int drawOffsetSeconds(LotteryKind kind, int number)
{
    // Jiangxi draw 1 is at 09:10 and draw 84 is at 09:10 + 83 × 600 s = 23:00.
    if (kind == LotteryKind::Jiangxi)
        return 9 * 3600 + 600 + (number - 1) * 600;
    if (number <= 23)
        return number * 300;
    if (number <= 96)
        return 10 * 3600 + (number - 24) * 600;
    // Chongqing draw 23 falls at 01:55 and draw 96 at 22:00. Draw 120 gives 86400 s: the next
    // day's midnight.
    return 22 * 3600 + 300 + (number - 97) * 300;
}

DateTime drawTime(LotteryKind kind, const DateTime &day, int number)
{
    return addSeconds(midnight(day), drawOffsetSeconds(kind, number));
}

std::string issueText(const DateTime &day, int number)
{
    char buf[32];
    // The number is zero-padded to three digits, so draw 7 ends in "007".
    std::snprintf(buf, sizeof buf, "%04d%02d%02d%03d", day.year, day.month, day.day, number);
    return buf;
}

std::optional<IssueSlot> readIssue(LotteryKind kind, std::string_view issue)
{
    // Only exactly eleven ASCII digits are read. The first four give the year, then two for the
    // month, two for the day and three for the number.
    if (issue.size() != 11)
        return std::nullopt;
    int digits[11];
    for (std::size_t i = 0; i < 11; ++i) {
        if (issue[i] < '0' || issue[i] > '9')
            return std::nullopt;
        digits[i] = issue[i] - '0';
    }
    auto number = [&](int from, int count) {
        int v = 0;
        for (int i = from; i < from + count; ++i)
            v = v * 10 + digits[i];
        return v;
    };
    IssueSlot slot {{number(0, 4), number(4, 2), number(6, 2), 0, 0, 0}, number(8, 3)};
    if (!text::isValidDateTime(slot.day) || slot.number < 1 || slot.number > drawsPerDay(kind))
        return std::nullopt;
    return slot;
}

IssueSlot slotAfter(LotteryKind kind, const IssueSlot &slot)
{
    if (slot.number < drawsPerDay(kind))
        return {slot.day, slot.number + 1};
    return {dayAfter(slot.day, 1), 1};
}

// A day's draws start at or after its midnight and end by the next one (Chongqing's last falls
// on it), so the day before `t`'s, its own and the next one hold every candidate.
DateTime firstDrawAfter(LotteryKind kind, const DateTime &t)
{
    const std::int64_t at = toSeconds(t);
    // Ends at the latest within the day after t's, whose draws all lie after t.
    for (std::int64_t d = -1;; ++d) {
        const DateTime day = dayAfter(t, d);
        for (int number = 1; number <= drawsPerDay(kind); ++number) {
            const DateTime when = drawTime(kind, day, number);
            if (toSeconds(when) > at)
                return when;
        }
    }
}

DateTime lastDrawAtOrBefore(LotteryKind kind, const DateTime &t)
{
    const std::int64_t at = toSeconds(t);
    // Chongqing at 00:03 finds nothing on its own day and returns the day before's draw 120, which
    // falls at 00:00.
    for (std::int64_t d = 0;; --d) {
        const DateTime day = dayAfter(t, d);
        for (int number = drawsPerDay(kind); number >= 1; --number) {
            const DateTime when = drawTime(kind, day, number);
            if (toSeconds(when) <= at)
                return when;
        }
    }
}

bool isDrawTime(LotteryKind kind, const DateTime &t)
{
    return toSeconds(lastDrawAtOrBefore(kind, t)) == toSeconds(t);
}

} // namespace ql::engine::schedule
