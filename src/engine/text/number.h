#pragma once
// The system's one rule for reading numbers out of texts and its number formats. Everything
// that turns a text into a number or a number into a text goes through here.

#include <string>
#include <string_view>

namespace ql::engine::text {

// Text to number: full-width characters become half-width, then the longest leading part of
// the form [blanks][sign]digits[.digits][(e|E)[sign]digits] is read ("." followed by digits
// also counts). No such start reads as 0: "" and "abc" give 0, "12A" 12, "1.5e3" 1500.
// Independent of the C locale.
double textToNumber(std::string_view gbk);

// The same for a text already known to be half-width (the hot path of the formula search).
double halfWidthTextToNumber(std::string_view s);

// printf "%.<significant>g" in the C locale: "-0" for negative zero, exponent form outside
// [1e-4, 10^significant). Locale independent.
std::string formatSignificant(double value, int significant);

// Formula results travel with 13 significant digits.
inline std::string format13(double value)
{
    return formatSignificant(value, 13);
}

// Whole number of a text, truncated toward zero (the controls' whole-number inputs).
long long textToWhole(std::string_view gbk);

// The comparison tolerance of computed values.
inline constexpr double kTolerance = 1e-7;

} // namespace ql::engine::text
