/*
 * Turns texts into numbers by scanning the longest number-shaped prefix by hand and passing just
 * that span, sign excluded, to std::from_chars, which ignores the locale. textToNumber converts to
 * half-width only when some byte is 0x80 or above. textToWhole builds on textToNumber and clamps
 * to the long long range, and formatSignificant wraps std::to_chars in general form.
 */
#include "text/number.h"

#include "text/gbk.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace ql::engine::text {
namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Decimal exponent of the first non-zero digit of a well-formed number text.
long long decimalMagnitude(std::string_view n)
{
    // After a range error, 12e400 gives 400 + 2 - 1 = 401, so infinity, and 0.00123e-400 gives
    // -400 - 2 - 1 = -403, so zero.
    long long exponent = 0;
    size_t e = n.find_first_of("eE");
    if (e != std::string_view::npos) {
        bool neg = n[e + 1] == '-';
        for (size_t k = e + 1; k < n.size(); ++k) {
            // Accumulation stops near a million, so a very long exponent cannot overflow, and an
            // exponent that large already decides the result.
            if (isDigit(n[k]) && exponent < 1000000)
                exponent = exponent * 10 + (n[k] - '0');
        }
        if (neg)
            exponent = -exponent;
        n = n.substr(0, e);
    }
    size_t point = n.find('.');
    std::string_view whole = n.substr(0, point);
    size_t firstNonZero = whole.find_first_not_of('0');
    if (firstNonZero != std::string_view::npos)
        return exponent + static_cast<long long>(whole.size() - firstNonZero) - 1;
    std::string_view frac = point == std::string_view::npos ? std::string_view() : n.substr(point + 1);
    size_t fz = frac.find_first_not_of('0');
    return fz == std::string_view::npos ? -1 : exponent - static_cast<long long>(fz) - 1;
}

} // namespace

double halfWidthTextToNumber(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && isBlank(s[i]))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    // begin sits after the sign because from_chars rejects a leading '+'; the sign is applied once
    // at the end, so "-0" gives negative zero.
    const size_t begin = i;
    size_t intDigits = 0;
    while (i < s.size() && isDigit(s[i])) {
        ++i;
        ++intDigits;
    }
    size_t fracDigits = 0;
    if (i < s.size() && s[i] == '.') {
        size_t j = i + 1;
        while (j < s.size() && isDigit(s[j])) {
            ++j;
            ++fracDigits;
        }
        // A point joins the number only next to a digit: "12." reads 12 with the point consumed,
        // while a lone "." is no number.
        if (intDigits > 0 || fracDigits > 0)
            i = j;
    }
    if (intDigits == 0 && fracDigits == 0)
        return 0.0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        size_t expDigits = 0;
        while (j < s.size() && isDigit(s[j])) {
            ++j;
            ++expDigits;
        }
        // An e without exponent digits stays unread, so "1.5e" and "2e+" read as 1.5 and 2.
        if (expDigits > 0)
            i = j;
    }
    double value = 0.0;
    auto [ptr, ec] = std::from_chars(s.data() + begin, s.data() + i, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // strtod's answers: infinity on overflow, zero on underflow. Which one it is follows
        // from the decimal exponent of the first significant digit.
        value = decimalMagnitude(s.substr(begin, i - begin)) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    (void)ptr;
    return negative ? -value : value;
}

double textToNumber(std::string_view gbk)
{
    // A single byte at or above 0x80 sends the whole text through toHalfWidth; pure ASCII skips
    // that copy.
    for (unsigned char c : gbk) {
        if (c >= 0x80)
            return halfWidthTextToNumber(toHalfWidth(gbk));
    }
    return halfWidthTextToNumber(gbk);
}

std::string formatSignificant(double value, int significant)
{
    char buf[64];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, significant);
    if (ec != std::errc())
        return std::string();
    return std::string(buf, ptr);
}

long long textToWhole(std::string_view gbk)
{
    double v = textToNumber(gbk);
    if (!(v == v))
        return 0;
    // 9.2e18 lies just below 2^63, so larger magnitudes clamp before the cast, which could not
    // represent them.
    if (v >= 9.2e18)
        return std::numeric_limits<long long>::max();
    if (v <= -9.2e18)
        return std::numeric_limits<long long>::min();
    return static_cast<long long>(std::trunc(v));
}

} // namespace ql::engine::text
