#pragma once
// The lotteries' draw timetables as the stand-in replays them, and its mapping of a history
// file onto that timetable.

#include "draws/drawfile.h"
#include "draws/lotterykind.h"
#include "schedule/timetable.h"
#include "text/datetime.h"

#include <cstddef>
#include <string>
#include <vector>

namespace ql::drawsim {

using engine::draws::DrawLine;
using engine::draws::LotteryKind;
using engine::text::DateTime;

// The timetable is the program's own: the stand-in publishes on the times the watcher expects.
using engine::schedule::drawOffsetSeconds;
using engine::schedule::drawsPerDay;
using engine::schedule::drawTime;
using engine::schedule::issueText;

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
