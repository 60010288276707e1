#pragma once
// The lotteries' draw timetables: which issue is drawn when. One table serves the watcher's
// next check and the draw-source stand-in that replays histories on it.
//
// Chongqing: 120 draws a day, 001-023 every 5 minutes from 00:05, 024-096 every 10 minutes
// from 10:00, 097-120 every 5 minutes from 22:05 (120 falls on the next midnight). Jiangxi:
// 84 draws, every 10 minutes from 09:10 to 23:00.

#include "draws/lotterykind.h"
#include "text/datetime.h"

#include <optional>
#include <string>
#include <string_view>

namespace ql::engine::schedule {

using text::DateTime;

int drawsPerDay(draws::LotteryKind kind);

// Seconds after the midnight that starts the draw's day; `number` is 1-based.
int drawOffsetSeconds(draws::LotteryKind kind, int number);

// The scheduled time of a draw of a day (the day's time fields are ignored).
DateTime drawTime(draws::LotteryKind kind, const DateTime &day, int number);

// The 11-digit issue: the day as YYYYMMDD and the number with three digits.
std::string issueText(const DateTime &day, int number);

// An issue as its day and number; nullopt for a text that is not 11 digits naming a real day
// and a number the lottery draws.
struct IssueSlot {
    DateTime day;
    int number = 0;
};
std::optional<IssueSlot> readIssue(draws::LotteryKind kind, std::string_view issue);

// The slot after an issue's: the next number of its day, or the next day's first.
IssueSlot slotAfter(draws::LotteryKind kind, const IssueSlot &slot);

// The first scheduled draw strictly after `t`, and the last at or before it.
DateTime firstDrawAfter(draws::LotteryKind kind, const DateTime &t);
DateTime lastDrawAtOrBefore(draws::LotteryKind kind, const DateTime &t);

bool isDrawTime(draws::LotteryKind kind, const DateTime &t);

} // namespace ql::engine::schedule
