#pragma once
// The evaluator's "text → number after every operation" done in numbers. Every formula
// operation writes its result with "%.13g" and the next one reads that text back, so the
// value that travels on is textToNumber(format13(r)). These helpers give exactly that double,
// and exactly the texts (or their digits), without building texts in all but rare cases:
// - a whole number below 1e13 is written digit for digit, so it reads back unchanged;
// - from 1e-10 to 1e34 the 13 significant digits are found by scaling with an exact power of
//   ten: one correctly rounded operation, within 2^-10 of the exact scaled value, which
//   decides the rounding unless the scaled value lies that near a tie. Ties and near-ties are
//   settled in exact integer arithmetic, half to even as the formatter rounds. The digits
//   times the exact power of ten, again one correctly rounded operation, is the double the
//   text reads as;
// - beyond that range a correctly rounded power of ten scales to within 2.3e-3 of the exact
//   value, which decides all but near-ties, and the value is read back from the digits by the
//   conversion the text→number rule itself uses.
// What is left (not finite, below 1e-290, near-ties beyond the exact range) takes the text
// route, so the answers are always those of format13 and textToNumber themselves.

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

// The scaled value s (a double within 2^-10 of the exact product) rounded to 13 digits, when
// s lies in range and clear of a tie.
[[gnu::always_inline]] inline bool roundScaled(double s, double &m)
{
    if (!(s >= 1e12 && s < 1e13))
        return false;
    m = (s + kRoundingShift) - kRoundingShift;
    return std::fabs(s - m) < 0.498;
}

// The scaled form of a positive finite `a` that is not a whole number below 1e13, for every
// case the inline path below leaves; false when only the text route is safe.
bool scaledDecimal13Rare(double a, std::uint64_t &digits, int &exponent);

// round13 for every case its inline path leaves.
double round13Rare(double v);

// textToNumber(format13(v)) by the texts themselves.
double round13Slow(double v);

// The scaled form of a positive finite `a` that is not a whole number below 1e13.
[[gnu::always_inline]] inline bool scaledDecimal13(double a, std::uint64_t &digits, int &exponent)
{
    if (a >= 1e-10 && a < 1e34) {
        int e = decimalExponent(a);
        const double s = e <= 12 ? a * kExactPow10[12 - e] : a / kExactPow10[e - 12];
        double rounded;
        if (roundScaled(s, rounded)) {
            auto m = static_cast<std::uint64_t>(rounded);
            if (m == 10000000000000ULL) {
                m = 1000000000000ULL;
                ++e;
            }
            digits = m;
            exponent = e;
            return true;
        }
    }
    return scaledDecimal13Rare(a, digits, exponent);
}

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
    d.whole = false;
    return detail::scaledDecimal13(a, d.digits, d.exponent);
}

// textToNumber(format13(v)), bit for bit (negative zero included). The common cases are inline:
// the formula search calls this after every operation.
[[gnu::always_inline]] inline double round13(double v)
{
    const double a = std::fabs(v);
    if (a < 1e13) {
        const auto i = static_cast<std::int64_t>(a);
        if (static_cast<double>(i) == a)
            return v;
    }
    if (a >= 1e-10 && a < 1e34) {
        const int e = detail::decimalExponent(a);
        double m;
        // Thirteen digits m stand for m × 10^(e − 12); m = 10^13 is the next power of ten, the
        // same value. Both products are single correctly rounded operations on exact operands.
        if (e <= 12) {
            const double p = kExactPow10[12 - e];
            if (detail::roundScaled(a * p, m)) {
                const double r = m / p;
                return std::signbit(v) ? -r : r;
            }
        } else {
            const double p = kExactPow10[e - 12];
            if (detail::roundScaled(a / p, m)) {
                const double r = m * p;
                return std::signbit(v) ? -r : r;
            }
        }
    }
    return detail::round13Rare(v);
}

// Room for any text the two writers below produce ("-nan", "-1.234567890123e-308").
inline constexpr std::size_t kNumberTextCapacity = 32;

// format13(v) written to `out` (kNumberTextCapacity bytes); returns the length.
std::size_t format13Into(double v, char *out);

// format13(v) without its ".", "e", "E", "-" and "+" (the plan codes' cleaning); returns the
// length written to `out` (kNumberTextCapacity bytes).
std::size_t cleaned13Into(double v, char *out);

// The cleaned text of a number as digit values 0–9 rather than characters, in
// digit[begin, end). It is built where the digits fall, so it need not start at 0.
struct CleanedDigits {
    std::uint8_t digit[kNumberTextCapacity];
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
};

// The digits of cleaned13Into(v); false when v is not finite (its text holds letters).
bool cleanedDigits13(double v, CleanedDigits &out);

} // namespace ql::engine::formula
