#pragma once
// Civil local date-times with whole seconds. Arithmetic runs on a linear second count of the
// proleptic Gregorian calendar, so additions carry over midnight and month ends and no time
// zone rule can shift a result.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ql::engine::text {

struct DateTime {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;

    friend bool operator==(const DateTime &, const DateTime &) = default;
};

// Seconds since 1970-01-01 00:00:00 of the same civil calendar (no time zone involved).
std::int64_t toSeconds(const DateTime &t);
DateTime fromSeconds(std::int64_t seconds);
inline DateTime addSeconds(const DateTime &t, std::int64_t s)
{
    return fromSeconds(toSeconds(t) + s);
}
inline std::int64_t secondsBetween(const DateTime &from, const DateTime &to)
{
    return toSeconds(to) - toSeconds(from);
}

bool isValidDateTime(const DateTime &t);

// The system's date-time text form, in GBK: "2015年10月10日10时20分", the time part
// shortened as far as its trailing zero fields allow ("2015年10月10日" at midnight).
std::string formatDateTimeText(const DateTime &t);

// The one reader of date-times written by people and other programs: the text form above (any
// field one digit or more), the 14-digit form "20151010102000", and "2015-10-10 10:20:00" or
// "2015/10/10 10:20:00" with or without the seconds or the whole time, fields one or two
// digits. nullopt for anything else, including impossible dates.
std::optional<DateTime> parseDateTimeText(std::string_view gbk);

// The current local time, and the clock type that lets callers and tests inject another.
DateTime localNow();
using Clock = std::function<DateTime()>;

} // namespace ql::engine::text
