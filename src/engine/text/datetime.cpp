/*
 * Converts between calendar date-times and a count of seconds from 1970-01-01, checks that a
 * date-time is a real moment between years 1 and 9999, and writes and reads the GBK texts used for
 * date-times. Parsing accepts three shapes: exactly fourteen digits, a dash- or slash-separated
 * form, or numbers each followed by its unit 年月日时分秒 in that order. Every accepted parse passes
 * isValidDateTime.
 */
#include "text/datetime.h"

#include "text/gbk.h"

namespace ql::engine::text {
namespace {

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Counting years from March puts any leap day last; January and February belong to the
    // previous year. Trace 1970-01-01: y=1969, era=4, yoe=369, doy=306, doe=135080, giving
    // 584388+135080-719468 = 0.
    y -= m <= 2;
    // Subtracting 399 first makes the division round down, so a negative year lands in the era
    // below rather than era 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year: March maps to 0 and February to 11, so the month lengths repeat
    // in a pattern that (153*m+2)/5 gives.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, int &y, int &m, int &d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days, which fall every 1460, 36524 and 146096 days of the era, before
    // dividing by 365, so the last day of a leap year still counts in that year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // Adds back the year that daysFromCivil took off for January and February.
    y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}

int daysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A year divisible by 4 is leap unless it is divisible by 100 and not by 400: 2000 is leap,
    // 1900 is not.
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0))
        return 29;
    return days[m - 1];
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

// Plain arithmetic with no time zone or range check; fields out of range carry into the
// neighbouring units.
std::int64_t toSeconds(const DateTime &t)
{
    return daysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day)) * 86400 + t.hour * 3600
        + t.minute * 60 + t.second;
}

DateTime fromSeconds(std::int64_t s)
{
    // Divides rounding down, so the rest stays in 0..86399: s=-1 gives days=-1 and rest=86399,
    // that is 1969-12-31 23:59:59.
    std::int64_t days = s >= 0 ? s / 86400 : -((-s + 86399) / 86400);
    std::int64_t rest = s - days * 86400;
    DateTime t;
    civilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

bool isValidDateTime(const DateTime &t)
{
    return t.year >= 1 && t.year <= 9999 && t.month >= 1 && t.month <= 12 && t.day >= 1
        && t.day <= daysInMonth(t.year, t.month) && t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59
        && t.second >= 0 && t.second <= 59;
}

std::string formatDateTimeText(const DateTime &t)
{
    static const std::string nian = gbk("年"), yue = gbk("月"), ri = gbk("日"), shi = gbk("时"), fen = gbk("分"),
                             miao = gbk("秒");
    std::string s = std::to_string(t.year) + nian + std::to_string(t.month) + yue + std::to_string(t.day) + ri;
    // Only trailing zero parts are left out: 16:40:00 gives "16时40分", but 16:00:05 gives
    // "16时0分5秒", and midnight gives the date alone.
    if (t.second != 0)
        s += std::to_string(t.hour) + shi + std::to_string(t.minute) + fen + std::to_string(t.second) + miao;
    else if (t.minute != 0)
        s += std::to_string(t.hour) + shi + std::to_string(t.minute) + fen;
    else if (t.hour != 0)
        s += std::to_string(t.hour) + shi;
    return s;
}

namespace {

// "2099-12-31 23:59:59" or "2099/12/31 23:59": the forms databases and operators write. The
// date's two separators are the same character; the time, when there is one, is hours and
// minutes with seconds optional, after one or more blanks.
std::optional<DateTime> readSeparatedForm(std::string_view in)
{
    std::size_t pos = 0;
    auto number = [&](std::size_t minDigits, std::size_t maxDigits) -> std::optional<int> {
        const std::size_t start = pos;
        int v = 0;
        // Stops after maxDigits, so in "2099-123-1" the month reads 12 and the check for the
        // separator after it then fails.
        while (pos < in.size() && isDigit(in[pos]) && pos - start < maxDigits)
            v = v * 10 + (in[pos++] - '0');
        if (pos - start < minDigits)
            return std::nullopt;
        return v;
    };
    auto take = [&](char c) {
        if (pos >= in.size() || in[pos] != c)
            return false;
        ++pos;
        return true;
    };
    const auto year = number(4, 4);
    if (!year || pos >= in.size() || (in[pos] != '-' && in[pos] != '/'))
        return std::nullopt;
    const char separator = in[pos++];
    const auto month = number(1, 2);
    if (!month || !take(separator))
        return std::nullopt;
    const auto day = number(1, 2);
    if (!day)
        return std::nullopt;
    DateTime t {*year, *month, *day, 0, 0, 0};
    if (pos < in.size()) {
        // At least one blank must separate date and time; any further blanks are skipped.
        if (!take(' '))
            return std::nullopt;
        while (take(' ')) { }
        const auto hour = number(1, 2);
        if (!hour || !take(':'))
            return std::nullopt;
        const auto minute = number(1, 2);
        if (!minute)
            return std::nullopt;
        t.hour = *hour;
        t.minute = *minute;
        if (take(':')) {
            const auto second = number(1, 2);
            if (!second)
                return std::nullopt;
            t.second = *second;
        }
    }
    // Any text left over after the last number refuses the whole input.
    if (pos != in.size() || !isValidDateTime(t))
        return std::nullopt;
    return t;
}

} // namespace

std::optional<DateTime> parseDateTimeText(std::string_view in)
{
    // Surrounding blanks are what a hand edit leaves; they carry no meaning.
    while (!in.empty() && (in.front() == ' ' || in.front() == '\t'))
        in.remove_prefix(1);
    // Line ends are trimmed only at the end; the front loses spaces and tabs.
    while (!in.empty() && (in.back() == ' ' || in.back() == '\t' || in.back() == '\r' || in.back() == '\n'))
        in.remove_suffix(1);

    DateTime t;
    bool allDigits = !in.empty();
    for (char c : in)
        allDigits = allDigits && isDigit(c);
    if (allDigits) {
        // Bare digits are read only as yyyyMMddHHmmss, e.g. "20991231235959".
        if (in.size() != 14)
            return std::nullopt;
        auto num = [&](size_t pos, size_t len) {
            int v = 0;
            for (size_t k = pos; k < pos + len; ++k)
                v = v * 10 + (in[k] - '0');
            return v;
        };
        t = {num(0, 4), num(4, 2), num(6, 2), num(8, 2), num(10, 2), num(12, 2)};
        return isValidDateTime(t) ? std::optional<DateTime>(t) : std::nullopt;
    }
    // The first non-digit decides: "-" or "/" selects the separated form, as in "2099/12/31".
    if (const std::size_t digits = in.find_first_not_of("0123456789");
        digits != std::string_view::npos && (in[digits] == '-' || in[digits] == '/'))
        return readSeparatedForm(in);

    static const std::string units[] = {gbk("年"), gbk("月"), gbk("日"), gbk("时"), gbk("分"), gbk("秒")};
    int *fields[] = {&t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second};
    size_t pos = 0;
    int field = 0;
    while (pos < in.size()) {
        if (field >= 6)
            return std::nullopt;
        size_t start = pos;
        long value = 0;
        // At most six digits per number keeps the value within int.
        while (pos < in.size() && isDigit(in[pos]) && pos - start < 6)
            value = value * 10 + (in[pos++] - '0');
        if (pos == start || in.substr(pos, units[field].size()) != units[field])
            return std::nullopt;
        *fields[field] = static_cast<int>(value);
        pos += units[field].size();
        ++field;
    }
    // Year, month and day are required; the time units may follow, as in "2015年9月5日16时".
    if (field < 3)
        return std::nullopt;
    return isValidDateTime(t) ? std::optional<DateTime>(t) : std::nullopt;
}

} // namespace ql::engine::text
