#pragma once
// The evaluator's "text → number after every operation" done in numbers. Every formula
// operation writes its result with "%.13g" and the next one reads that text back, so the
// value that travels on is textToNumber(format13(r)). These helpers give exactly that double,
// and exactly the texts, without building texts in the common cases:
// - a whole number below 1e13 is written digit for digit, so it reads back unchanged;
// - otherwise the 13 significant digits are found by scaling with an exact power of ten
//   (one correctly rounded operation, off by at most half a unit in the last place), which
//   decides the rounding unless the scaled value lies too near a tie; the digits times the
//   exact power of ten, again one correctly rounded operation, is the double the text reads as.
// Values outside that reach (not finite, tiny, huge, near a tie) take the text route, so the
// answers are always those of format13 and textToNumber themselves.

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace ql::engine::formula {

inline constexpr double kExactPow10[23] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13,
    1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A value as "%.13g" writes it.
struct Decimal13 {
    // Whole form: the value itself, below 1e13. Scaled form: 13 digits, 1e12 <= digits < 1e13,
    // standing for digits × 10^(exponent − 12).
    std::uint64_t digits = 0;
    int exponent = 0;
    bool negative = false;
    bool whole = false;
};

namespace detail {

// Nearest doubles to 10^k for k from -11 to 35, for telling decimal exponents apart. Those
// below 1 are not exact; a value they misplace ends up outside the scaled range and takes the
// text route.
inline constexpr double kPow10Bounds[47] = {1e-11, 1e-10, 1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0,
    1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21,
    1e22, 1e23, 1e24, 1e25, 1e26, 1e27, 1e28, 1e29, 1e30, 1e31, 1e32, 1e33, 1e34, 1e35};

// Decimal exponent of a positive `a` in [1e-10, 1e34): floor(log2 a × log10 2) is the exponent
// or one below it, and one comparison settles which.
inline int decimalExponent(double a)
{
    const int binaryExponent = static_cast<int>(std::bit_cast<std::uint64_t>(a) >> 52) - 1023;
    int e = (binaryExponent * 78913) >> 18;
    if (e < -11)
        e = -11;
    return e + (a >= kPow10Bounds[e + 12] ? 1 : 0);
}

// Adding and taking away 2^52 rounds a double below 2^52 to the nearest whole number.
inline constexpr double kRoundingShift = 4503599627370496.0;

// The 13 significant digits of a scaled value s = a × 10^(12 − e), rounded to nearest and
// held in a double (exact: below 2^53); false when s is out of range (a misplaced exponent)
// or too near a tie to decide: s is within 2^-10 of the exact product, which settles every
// case but those.
inline bool roundScaled(double s, double &m)
{
    if (!(s >= 1e12 && s < 1e13))
        return false;
    m = (s + kRoundingShift) - kRoundingShift;
    return std::fabs(s - m) < 0.498;
}

// Scaled form of a positive finite `a`; false when only the text route is safe.
inline bool scaledDecimal13(double a, Decimal13 &d)
{
    if (!(a >= 1e-10 && a < 1e34))
        return false;
    int e = decimalExponent(a);
    const double s = e <= 12 ? a * kExactPow10[12 - e] : a / kExactPow10[e - 12];
    double rounded;
    if (!roundScaled(s, rounded))
        return false;
    auto m = static_cast<std::uint64_t>(rounded);
    if (m == 10000000000000ULL) {
        m = 1000000000000ULL;
        ++e;
    }
    d.digits = m;
    d.exponent = e;
    d.whole = false;
    return true;
}

double round13Slow(double v);

} // namespace detail

// Decimal13 of `v`; false for values that must take the text route.
inline bool decompose13(double v, Decimal13 &d)
{
    const double a = std::fabs(v);
    d.negative = std::signbit(v);
    if (a < 1e13) {
        const auto i = static_cast<std::int64_t>(a);
        if (static_cast<double>(i) == a) {
            d.digits = static_cast<std::uint64_t>(i);
            d.exponent = 0;
            d.whole = true;
            return true;
        }
    }
    return detail::scaledDecimal13(a, d);
}

// textToNumber(format13(v)), bit for bit (negative zero included).
inline double round13(double v)
{
    const double a = std::fabs(v);
    if (a < 1e13) {
        const auto i = static_cast<std::int64_t>(a);
        if (static_cast<double>(i) == a)
            return v;
    }
    if (!(a >= 1e-10 && a < 1e34))
        return detail::round13Slow(v);
    const int e = detail::decimalExponent(a);
    double m;
    double r;
    // Thirteen digits m stand for m × 10^(e − 12); m = 10^13 is the next power of ten, the
    // same value. Both products are single correctly rounded operations on exact operands.
    if (e <= 12) {
        const double p = kExactPow10[12 - e];
        if (!detail::roundScaled(a * p, m))
            return detail::round13Slow(v);
        r = m / p;
    } else {
        const double p = kExactPow10[e - 12];
        if (!detail::roundScaled(a / p, m))
            return detail::round13Slow(v);
        r = m * p;
    }
    return std::signbit(v) ? -r : r;
}

// Room for any text the two writers below produce ("-nan", "-1.234567890123e-308").
inline constexpr std::size_t kNumberTextCapacity = 32;

// format13(v) written to `out` (kNumberTextCapacity bytes); returns the length.
std::size_t format13Into(double v, char *out);

// format13(v) without its ".", "e", "E", "-" and "+" (the plan codes' cleaning); returns the
// length written to `out` (kNumberTextCapacity bytes).
std::size_t cleaned13Into(double v, char *out);

} // namespace ql::engine::formula
