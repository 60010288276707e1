#pragma once
// The lotteries' draw timetables as the stand-in replays them, and its mapping of a history
// file onto that timetable.

#include "draws/drawfile.h"
#include "draws/lotterykind.h"
#include "text/datetime.h"

#include <cstddef>
#include <string>
#include <vector>

namespace ql::drawsim {

using engine::draws::DrawLine;
using engine::draws::LotteryKind;
using engine::text::DateTime;

// Chongqing: 120 draws a day, 001-023 every 5 minutes from 00:05, 024-096 every 10 minutes
// from 10:00, 097-120 every 5 minutes from 22:05 (120 falls on the next midnight). Jiangxi:
// 84 draws, every 10 minutes from 09:10 to 23:00.
int drawsPerDay(LotteryKind kind);

// Seconds after the midnight that starts the draw's day; `number` is 1-based.
int drawOffsetSeconds(LotteryKind kind, int number);

// The scheduled time of a draw of a day (the day's time fields are ignored).
DateTime drawTime(LotteryKind kind, const DateTime &day, int number);

// The 11-digit issue: the day as YYYYMMDD and the number with three digits.
std::string issueText(const DateTime &day, int number);

enum class Mode { Fixed, Live };

// What one lottery's sources publish at a given time.
//  - Fixed: the file as it stands, whatever the time.
//  - Live: the newest N scheduled draws at or before the time (N = lines in the file) under
//    their own issue numbers. A draw gets the result of line (k mod N) of the file, where k
//    counts scheduled draws since 1970-01-01 (k = days * drawsPerDay + number - 1): the next
//    draw always takes the next line, wrapping at the end, and every run maps alike.
class Publisher {
public:
    Publisher() = default;
    Publisher(LotteryKind kind, std::vector<DrawLine> file, Mode mode);

    LotteryKind kind() const { return m_kind; }
    Mode mode() const { return m_mode; }
    std::size_t fileSize() const { return m_file.size(); }

    // Oldest first.
    std::vector<DrawLine> published(const DateTime &now) const;
    // The newest `count` of them, oldest first.
    std::vector<DrawLine> newest(std::size_t count, const DateTime &now) const;
    // The published draws of the newest `days` issue dates, oldest first.
    std::vector<DrawLine> newestDays(int days, const DateTime &now) const;

    // Live mode: the line of the file a scheduled draw takes.
    std::size_t fileLineFor(const DateTime &day, int number) const;
    // Live mode: the next scheduled draw time after `now`.
    DateTime nextDrawAfter(const DateTime &now) const;

private:
    LotteryKind m_kind = LotteryKind::Chongqing;
    std::vector<DrawLine> m_file;
    Mode m_mode = Mode::Fixed;
};

} // namespace ql::drawsim
