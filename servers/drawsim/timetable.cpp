#include "timetable.h"

#include <algorithm>

namespace ql::drawsim {
namespace {

using engine::text::addSeconds;
using engine::text::fromSeconds;
using engine::text::toSeconds;

DateTime midnight(const DateTime &t)
{
    return {t.year, t.month, t.day, 0, 0, 0};
}

std::int64_t dayNumber(const DateTime &day)
{
    const std::int64_t s = toSeconds(midnight(day));
    return s >= 0 ? s / 86400 : -((-s + 86399) / 86400);
}

} // namespace

Publisher::Publisher(LotteryKind kind, std::vector<DrawLine> file, Mode mode)
    : m_kind(kind)
    , m_file(std::move(file))
    , m_mode(mode)
{
}

std::size_t Publisher::fileLineFor(const DateTime &day, int number) const
{
    if (m_file.empty())
        return 0;
    const std::int64_t n = static_cast<std::int64_t>(m_file.size());
    const std::int64_t k = dayNumber(day) * drawsPerDay(m_kind) + (number - 1);
    return static_cast<std::size_t>(((k % n) + n) % n);
}

std::vector<DrawLine> Publisher::published(const DateTime &now) const
{
    return newest(m_file.size(), now);
}

// Walks back only as far as asked: the latest-draw files and the live page, asked for most
// often, need a few rows of a history that may hold thousands.
std::vector<DrawLine> Publisher::newest(std::size_t count, const DateTime &now) const
{
    count = std::min(count, m_file.size());
    if (m_mode == Mode::Fixed)
        return {m_file.end() - static_cast<std::ptrdiff_t>(count), m_file.end()};
    std::vector<DrawLine> out;
    out.reserve(count);
    const std::int64_t nowSeconds = toSeconds(now);
    const int perDay = drawsPerDay(m_kind);
    // Walk back from today; a day's last Chongqing draw lies on the next midnight, so today's
    // is never due yet and yesterday's always is.
    for (DateTime day = midnight(now); out.size() < count; day = fromSeconds(toSeconds(day) - 86400)) {
        for (int number = perDay; number >= 1 && out.size() < count; --number) {
            if (toSeconds(drawTime(m_kind, day, number)) > nowSeconds)
                continue;
            out.emplace_back(issueText(day, number), m_file[fileLineFor(day, number)].second);
        }
    }
    std::reverse(out.begin(), out.end());
    return out;
}

std::vector<DrawLine> Publisher::newestDays(int days, const DateTime &now) const
{
    std::vector<DrawLine> all = published(now);
    std::size_t begin = all.size();
    int seen = 0;
    std::string date;
    while (begin > 0) {
        std::string d = all[begin - 1].first.substr(0, 8);
        if (d != date) {
            if (++seen > days)
                break;
            date = d;
        }
        --begin;
    }
    all.erase(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(begin));
    return all;
}

DateTime Publisher::nextDrawAfter(const DateTime &now) const
{
    return engine::schedule::firstDrawAfter(m_kind, now);
}

} // namespace ql::drawsim
