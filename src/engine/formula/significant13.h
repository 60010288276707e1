#pragma once
// The evaluator's "text → number after every operation" done in numbers. Every formula
// operation writes its result with "%.13g" and the next one reads that text back, so the
// value that travels on is textToNumber(format13(r)). These helpers give exactly that double,
// and exactly the texts (or their digits), without building texts in all but rare cases:
// - a whole number below 1e13 is written digit for digit, so it reads back unchanged;
// - from 1e-10 to 1e34 a table row for the value's binary exponent gives its decimal exponent
//   e after one comparison, and the scale 10^(12 − e): exact up to e = 12, where the scaled
//   value (one correctly rounded product) is within 2^-10 of the exact one, and the nearest
//   double beyond, within 2.3e-3. Either decides the 13-digit rounding unless the scaled value
//   lies that near a tie; ties and near-ties are settled in exact integer arithmetic, half to
//   even as the formatter rounds. The 13 digits divided or multiplied by an exact power of ten,
//   one correctly rounded operation, is the double the text reads as;
// - beyond that range a correctly rounded power of ten scales to within 2.3e-3 of the exact
//   value, which decides all but near-ties, and the value is read back from the digits by the
//   conversion the text→number rule itself uses.
// What is left (not finite, below 1e-290, near-ties beyond the exact range) takes the text
// route, so the answers are always those of format13 and textToNumber themselves.

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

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

// Adding and taking away 2^52 rounds a double below 2^52 to the nearest whole number.
inline constexpr double kRoundingShift = 4503599627370496.0;

// The scaled value s rounded to 13 digits, when s lies clear of a tie. Callers bring s within
// 2.3e-3 of the exact scaled value (at most two roundings of 2^-53 on a value below 1e13), so
// the margin settles every case but near-ties. No range check is needed: the exact value lies
// in [1e12, 1e13) (or a hair under 1e12 at the nearest double to a power of ten that is not one,
// whose 13 digits are that power), so an s that strays past either end rounds to 10^12, or to
// 10^13, which stands for the next power of ten: the right value either way.
[[gnu::always_inline]] inline bool roundScaled(double s, double &m)
{
    m = (s + kRoundingShift) - kRoundingShift;
    return std::fabs(s - m) < 0.497;
}

// Nearest doubles to 10^k for k from -22 to 35 (exact from 10^0 to 10^22).
inline constexpr double kPow10Span[58] = {1e-22, 1e-21, 1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12,
    1e-11, 1e-10, 1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8,
    1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22, 1e23, 1e24, 1e25, 1e26, 1e27,
    1e28, 1e29, 1e30, 1e31, 1e32, 1e33, 1e34, 1e35};
constexpr double pow10Span(int k)
{
    return kPow10Span[k + 22];
}

// What the 13-digit rounding needs to know of each binade [2^k, 2^(k+1)): the decimal exponent
// of its start, the power of ten where the next one begins if it lies inside (else infinity),
// and the scales 10^(12 − e) for both exponents: exact for e <= 12, nearest beyond. A table
// lookup puts the decimal exponent one comparison away from the value's bits. Kept as separate
// arrays so that a lookup is one indexed load.
// The binades run from 2^-33 (above 1e-10, so that every scale for e <= 12 is exact) to 2^113
// (above 1e34, so that every power 10^(e − 12) beyond is exact).
inline constexpr int kFirstBinade = 1023 - 33;
inline constexpr unsigned kBinadeCount = 146;

struct Binades {
    double threshold[kBinadeCount];
    double scaleLow[kBinadeCount];
    double scaleHigh[kBinadeCount];
    int exponentLow[kBinadeCount];
};

constexpr Binades makeBinades()
{
    Binades table {};
    double low = 1;
    for (int k = 0; k > -33; --k)
        low /= 2; // exact
    for (unsigned i = 0; i < kBinadeCount; ++i, low *= 2) {
        // A power of two is never a power of ten (beyond 1), and a nearest double cannot lie
        // across one, so comparing the nearest doubles decides as the exact values would.
        int e = -11;
        while (pow10Span(e + 1) <= low)
            ++e;
        const double next = pow10Span(e + 1);
        table.threshold[i] = next < 2 * low ? next : std::numeric_limits<double>::infinity();
        table.scaleLow[i] = pow10Span(12 - e);
        table.scaleHigh[i] = pow10Span(11 - e);
        table.exponentLow[i] = e;
    }
    return table;
}

inline constexpr Binades kBinades = makeBinades();

// The scaled form of a positive finite `a` that is not a whole number below 1e13, for every
// case the inline path below leaves; false when only the text route is safe.
[[gnu::cold]] bool scaledDecimal13Rare(double a, std::uint64_t &digits, int &exponent);

// round13 for every case its inline path leaves.
[[gnu::cold]] double round13Rare(double v);

// textToNumber(format13(v)) by the texts themselves.
[[gnu::cold]] double round13Slow(double v);

// The scaled form of a positive finite `a` that is not a whole number below 1e13.
[[gnu::always_inline]] inline bool scaledDecimal13(double a, std::uint64_t &digits, int &exponent)
{
    const unsigned index = static_cast<unsigned>(std::bit_cast<std::uint64_t>(a) >> 52) - kFirstBinade;
    if (index < kBinadeCount) {
        const bool up = a >= kBinades.threshold[index];
        double rounded;
        if (roundScaled(a * (up ? kBinades.scaleHigh[index] : kBinades.scaleLow[index]), rounded)) {
            auto m = static_cast<std::uint64_t>(rounded);
            int e = kBinades.exponentLow[index] + (up ? 1 : 0);
            if (m == 10000000000000ULL) {
                m = 1000000000000ULL;
                ++e;
            }
            digits = m;
            exponent = e;
            return true;
        }
    }
    // Through locals: the caller's fields stay in registers on the common path.
    std::uint64_t rareDigits;
    int rareExponent;
    if (!scaledDecimal13Rare(a, rareDigits, rareExponent))
        return false;
    digits = rareDigits;
    exponent = rareExponent;
    return true;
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

namespace detail {

// round13 of v (a = |v|, not a whole number below 1e13) with the table row of a's binade, or
// of the binade just below when a is the power of two that starts its own: that row gives the
// same decimal exponent and scale (a power of ten is never a power of two).
[[gnu::always_inline]] inline double round13Scaled(double v, double a, unsigned index)
{
    if (index < kBinadeCount) {
        const bool up = a >= kBinades.threshold[index];
        const double scale = up ? kBinades.scaleHigh[index] : kBinades.scaleLow[index];
        double m;
        // Thirteen digits m stand for m × 10^(e − 12); m = 10^13 is the next power of ten, the
        // same value. The scale back is one correctly rounded operation with an exact power.
        if (roundScaled(a * scale, m)) {
            const int e = kBinades.exponentLow[index] + (up ? 1 : 0);
            return std::copysign(e <= 12 ? m / scale : m * kExactPow10[e - 12], v);
        }
    }
    return round13Rare(v);
}

[[gnu::always_inline]] inline bool isWholeBelow13(double a)
{
    if (!(a < 1e13))
        return false;
    const auto i = static_cast<std::int64_t>(a);
    return static_cast<double>(i) == a;
}

} // namespace detail

// textToNumber(format13(v)), bit for bit (negative zero included). The common cases are inline:
// the formula search calls this after every operation.
[[gnu::always_inline]] inline double round13(double v)
{
    const double a = std::fabs(v);
    if (detail::isWholeBelow13(a))
        return v;
    const auto index = static_cast<unsigned>(std::bit_cast<std::uint64_t>(a) >> 52) - detail::kFirstBinade;
    return detail::round13Scaled(v, a, index);
}

// Room for any text the two writers below produce ("-nan", "-1.234567890123e-308").
inline constexpr std::size_t kNumberTextCapacity = 32;

// format13(v) written to `out` (kNumberTextCapacity bytes); returns the length.
std::size_t format13Into(double v, char *out);

// format13(v) without its ".", "e", "E", "-" and "+" (the plan codes' cleaning); returns the
// length written to `out` (kNumberTextCapacity bytes).
std::size_t cleaned13Into(double v, char *out);

// The digits of a number's cleaned text (format13 without ".", "e", "E", "-" and "+"), four
// bits each, the first in the lowest bits. The zeros that open a value below 1 ("0.000…")
// count once here: that keeps every such text within 16 digits and changes neither which
// digits occur nor the order in which they first appear, which is all the plan codes read.
struct DigitRun {
    std::uint64_t nibbles = 0;
    unsigned count = 0;
};

// The digit run of format13(v); false when v is not finite (its text holds letters).
bool cleanedDigitRun(double v, DigitRun &out);

} // namespace ql::engine::formula
