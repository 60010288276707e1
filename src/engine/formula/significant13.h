#pragma once
// The evaluator's "text → number after every operation" done in numbers. Every formula
// operation writes its result with "%.13g" and the next one reads that text back, so the
// value that travels on is textToNumber(format13(r)). These helpers give exactly that double,
// and exactly the texts (or their digits), without building texts in all but rare cases:
// - a whole number below 1e13 is written digit for digit, so it reads back unchanged;
// - from 1e-31 to 1e34 a table row for the value's binary exponent gives its decimal exponent
//   e after one comparison, and the scale 10^(12 − e): exact for -10 <= e <= 12, where the
//   scaled value (one correctly rounded product) is within 2^-10 of the exact one, and the
//   nearest double otherwise, within 2.3e-3. Either decides the 13-digit rounding unless the
//   scaled value lies that near a tie; ties and near-ties are settled in exact integer
//   arithmetic, half to even as the formatter rounds. From 1e-10 up, the 13 digits divided or
//   multiplied by an exact power of ten, one correctly rounded operation, is the double the
//   text reads as; below, a 64-bit reciprocal of the power of ten gives it (tinyValue);
// - beyond that range a correctly rounded power of ten scales to within 2.3e-3 of the exact
//   value, which decides all but near-ties, and the value is read back from the digits by the
//   conversion the text→number rule itself uses.
// What is left (not finite, below 1e-290, near-ties beyond the exact range) takes the text
// route, so the answers are always those of format13 and textToNumber themselves.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace ql::engine::formula {

// The digits "%.13g" keeps.
inline constexpr int kSignificantDigits = 13;
// The scaled form's thirteen digits m stand for m × 10^(e − kLeadingPower), e being the value's
// decimal exponent: the first digit stands for 10^e.
inline constexpr int kLeadingPower = kSignificantDigits - 1;
// Thirteen digits as a whole number: 10^12 <= m < 10^13. A whole value below 10^13 fits in
// thirteen digits, so "%.13g" writes it digit for digit and it reads back unchanged.
inline constexpr std::uint64_t kSmallest13Digits = 1000000000000ULL;
inline constexpr std::uint64_t kSmallest14Digits = 10000000000000ULL;
inline constexpr double kSmallest14DigitValue = static_cast<double>(kSmallest14Digits);

// 10^22 is the largest power of ten a double holds exactly (5^22 < 2^53 < 5^23).
inline constexpr int kLargestExactPow10 = 22;
inline constexpr double kExactPow10[kLargestExactPow10 + 1] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10,
    1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A value as "%.13g" writes it.
struct Decimal13 {
    // Whole form: the value itself, below 10^13. Scaled form: 13 digits, 10^12 <= digits < 10^13,
    // standing for digits × 10^(exponent − kLeadingPower).
    std::uint64_t digits = 0;
    int exponent = 0;
    bool negative = false;
    bool whole = false;
};

namespace detail {

// A double: 52 fraction bits below an exponent biased by 1023. For a positive double the bits
// above the fraction are the biased exponent. (Read in place: a helper function for it changes
// how the compiler inlines the search's evaluation.)
inline constexpr int kFractionBits = std::numeric_limits<double>::digits - 1;
inline constexpr int kExponentBias = std::numeric_limits<double>::max_exponent - 1;

// Adding and taking away 2^52 rounds a double below 2^52 to the nearest whole number.
inline constexpr double kRoundingShift = 4503599627370496.0;

// Decimal exponents from here to kLeadingPower scale to thirteen digits by an exact power of
// ten, 10^(kLeadingPower − e) <= 10^22; both the scale and the way back are then one
// correctly rounded operation.
inline constexpr int kLowestExactExponent = kLeadingPower - kLargestExactPow10;

// How far from a tie (x.5) a scaled value must lie for its rounding to be certain. A scaled
// value is within 2.3e-3 of the exact one (at most two roundings of 2^-53 on a value below
// 10^13), so 0.5 − 0.497 = 3e-3 leaves room; values nearer a tie are settled exactly.
inline constexpr double kClearOfTie = 0.497;

// The scaled value s rounded to 13 digits, when s lies clear of a tie. Callers bring s within
// 2.3e-3 of the exact scaled value (at most two roundings of 2^-53 on a value below 1e13), so
// the margin settles every case but near-ties. No range check is needed: the exact value lies
// in [1e12, 1e13) (or a hair under 1e12 at the nearest double to a power of ten that is not one,
// whose 13 digits are that power), so an s that strays past either end rounds to 10^12, or to
// 10^13, which stands for the next power of ten: the right value either way.
[[gnu::always_inline]] inline bool roundScaled(double s, double &m)
{
    m = (s + kRoundingShift) - kRoundingShift;
    return std::fabs(s - m) < kClearOfTie;
}

// Nearest doubles to 10^k for k from kPow10SpanFirst to kPow10SpanLast (exact from 10^0 to
// 10^22): the decimal exponents of the binade table, and the scales they need.
inline constexpr int kPow10SpanFirst = -32;
inline constexpr int kPow10SpanLast = 43;
inline constexpr double kPow10Span[kPow10SpanLast - kPow10SpanFirst + 1] = {1e-32, 1e-31, 1e-30, 1e-29, 1e-28, 1e-27,
    1e-26, 1e-25, 1e-24, 1e-23, 1e-22, 1e-21, 1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11,
    1e-10, 1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10,
    1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22, 1e23, 1e24, 1e25, 1e26, 1e27, 1e28, 1e29,
    1e30, 1e31, 1e32, 1e33, 1e34, 1e35, 1e36, 1e37, 1e38, 1e39, 1e40, 1e41, 1e42, 1e43};
constexpr double pow10Span(int k)
{
    return kPow10Span[k - kPow10SpanFirst];
}

// What the 13-digit rounding needs to know of each binade [2^k, 2^(k+1)): the decimal exponent
// of its start, the power of ten where the next one begins if it lies inside (else infinity),
// and the scales 10^(12 − e) for both exponents: exact for -10 <= e <= 12, nearest beyond. A
// table lookup puts the decimal exponent one comparison away from the value's bits. Kept as
// separate arrays so that a lookup is one indexed load.
// The binades run from 2^-100 (above 1e-31; below 1e-10 the value is rebuilt from its digits
// by tinyValue) to 2^113 (above 1e34, so that every power 10^(e − 12) beyond is exact).
inline constexpr int kFirstBinadePower = -100;
inline constexpr int kLastBinadePower = 112;
inline constexpr int kFirstBinade = kExponentBias + kFirstBinadePower;
inline constexpr unsigned kBinadeCount = kLastBinadePower - kFirstBinadePower + 1;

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
    for (int k = 0; k > kFirstBinadePower; --k)
        low /= 2; // exact
    for (unsigned i = 0; i < kBinadeCount; ++i, low *= 2) {
        // A power of two is never a power of ten (beyond 1), and a nearest double cannot lie
        // across one, so comparing the nearest doubles decides as the exact values would.
        int e = kPow10SpanFirst;
        while (pow10Span(e + 1) <= low)
            ++e;
        const double next = pow10Span(e + 1);
        table.threshold[i] = next < 2 * low ? next : std::numeric_limits<double>::infinity();
        table.scaleLow[i] = pow10Span(kLeadingPower - e);
        table.scaleHigh[i] = pow10Span(kLeadingPower - (e + 1));
        table.exponentLow[i] = e;
    }
    return table;
}

inline constexpr Binades kBinades = makeBinades();

// Thirteen digits m (10^12 <= m <= 10^13) times 10^-k for k from 23 to 43, correctly rounded,
// where 10^k is no longer an exact double. In whole numbers: V = m × 2^L / 5^k lies in
// (2^58, 2^63) for every such m, with L chosen per k; with R = floor(2^(L + 44) / 5^k),
// q = floor(m × R / 2^44) is floor(V) or one less (m < 2^44), and V is never whole (5^k does not
// divide m). So V lies strictly between q and q + 2, and q with its lowest bit set converts to
// the double V rounds to, unless a rounding midpoint lies at q + 1; then false. The result is
// that double times 2^(−L − k), exact.
inline constexpr int kFirstTinyPower = kLargestExactPow10 + 1;
inline constexpr int kLastTinyPower = kPow10SpanLast; // the largest scale the binade table uses
// m < 10^13 < 2^44, so m × R / 2^44 loses less than one.
inline constexpr int kReciprocalShift = 44;
// V stays below 2^63, so q converts to a double through a signed 64-bit integer.
inline constexpr int kQuotientBits = 63;

struct TinyScale {
    std::uint64_t reciprocal; // R
    double unit; // 2^(−L − k)
};

constexpr TinyScale makeTinyScale(int k)
{
    unsigned __int128 five = 1;
    for (int i = 0; i < k - kSignificantDigits; ++i)
        five *= 5;
    // 2^(L − 50) is the highest power of two not above 5^(k − 13): then m × 2^L / 5^k < 2^63
    // for m <= 10^13 = 2^13 × 5^13, and above 2^61 / 5 for m >= 10^12.
    int bits = 0;
    while ((five >> bits) > 1)
        ++bits;
    const int shift = kQuotientBits - kSignificantDigits + bits;
    for (int i = 0; i < kSignificantDigits; ++i)
        five *= 5; // 5^k, below 2^100
    // floor(2^(L + 44) / 5^k) by long division: the remainder stays below 2 × 5^k.
    unsigned __int128 rest = 0;
    std::uint64_t quotient = 0;
    for (int bit = shift + kReciprocalShift; bit >= 0; --bit) {
        rest = rest * 2 + (bit == shift + kReciprocalShift ? 1 : 0);
        quotient *= 2;
        if (rest >= five) {
            rest -= five;
            quotient += 1;
        }
    }
    double unit = 1;
    for (int i = 0; i < shift + k; ++i)
        unit /= 2; // exact
    return {quotient, unit};
}

inline constexpr auto kTinyScales = [] {
    std::array<TinyScale, kLastTinyPower - kFirstTinyPower + 1> scales {};
    for (int k = kFirstTinyPower; k <= kLastTinyPower; ++k)
        scales[static_cast<std::size_t>(k - kFirstTinyPower)] = makeTinyScale(k);
    return scales;
}();

[[gnu::always_inline]] inline bool tinyValue(double m, int k, double &value)
{
    const TinyScale &t = kTinyScales[static_cast<std::size_t>(k - kFirstTinyPower)];
    const auto product = static_cast<unsigned __int128>(static_cast<std::uint64_t>(m)) * t.reciprocal;
    const auto q = static_cast<std::uint64_t>(product >> kReciprocalShift);
    // 6 to 10: the bits a double cannot hold
    const int dropped = 64 - std::countl_zero(q) - std::numeric_limits<double>::digits;
    if ((q & ((std::uint64_t {1} << dropped) - 1)) == (std::uint64_t {1} << (dropped - 1)) - 1)
        return false;
    value = static_cast<double>(static_cast<std::int64_t>(q | 1)) * t.unit;
    return true;
}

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
    const unsigned index = static_cast<unsigned>(std::bit_cast<std::uint64_t>(a) >> kFractionBits) - kFirstBinade;
    if (index < kBinadeCount) {
        const bool up = a >= kBinades.threshold[index];
        double rounded;
        if (roundScaled(a * (up ? kBinades.scaleHigh[index] : kBinades.scaleLow[index]), rounded)) {
            auto m = static_cast<std::uint64_t>(rounded);
            int e = kBinades.exponentLow[index] + (up ? 1 : 0);
            if (m == kSmallest14Digits) {
                m = kSmallest13Digits;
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
    if (a < kSmallest14DigitValue) {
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
            if (e >= kLowestExactExponent)
                return std::copysign(e <= kLeadingPower ? m / scale : m * kExactPow10[e - kLeadingPower], v);
            double tiny;
            if (tinyValue(m, kLeadingPower - e, tiny))
                return std::copysign(tiny, v);
        }
    }
    return round13Rare(v);
}

[[gnu::always_inline]] inline bool isWholeBelow13(double a)
{
    if (!(a < kSmallest14DigitValue))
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
    const auto index
        = static_cast<unsigned>(std::bit_cast<std::uint64_t>(a) >> detail::kFractionBits) - detail::kFirstBinade;
    return detail::round13Scaled(v, a, index);
}

// "%.13g" writes a value without an exponent when its decimal exponent lies from -4 to
// precision − 1; below 1 the text then opens with "0." and zeros.
inline constexpr int kLowestPlainExponent = -4;
inline constexpr int kHighestPlainExponent = kSignificantDigits - 1;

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

namespace detail {

// The four digits of every x < 10000 (leading zeros included) as nibbles, the most significant
// in the lowest: a number's digits come from a few independent lookups rather than a chain of
// divisions by ten.
inline constexpr std::array<std::uint16_t, 10000> kFourDigits = [] {
    std::array<std::uint16_t, 10000> table {};
    for (unsigned x = 0; x < 10000; ++x)
        table[x] = static_cast<std::uint16_t>(x / 1000 | (x / 100 % 10) << 4 | (x / 10 % 10) << 8 | (x % 10) << 12);
    return table;
}();

// The sixteen digits of n < 1e16, leading zeros included, first in the lowest nibble. One
// 64-bit division splits n into two halves of eight digits; the four groups are cut from those
// in 32-bit arithmetic, so that their lookups wait on two short divisions each.
[[gnu::always_inline]] inline std::uint64_t sixteenNibbles(std::uint64_t n)
{
    const auto high = static_cast<std::uint32_t>(n / 100000000);
    const auto low = static_cast<std::uint32_t>(n % 100000000);
    const std::uint32_t g0 = high / 10000, g1 = high % 10000, g2 = low / 10000, g3 = low % 10000;
    return static_cast<std::uint64_t>(kFourDigits[g0]) | static_cast<std::uint64_t>(kFourDigits[g1]) << 16
        | static_cast<std::uint64_t>(kFourDigits[g2]) << 32 | static_cast<std::uint64_t>(kFourDigits[g3]) << 48;
}

// cleanedDigitRun through the text, for the values decompose13 leaves.
[[gnu::cold]] bool cleanedDigitRunByText(double v, DigitRun &out);

} // namespace detail

// The digit run of format13(v); false when v is not finite (its text holds letters).
[[gnu::always_inline]] inline bool cleanedDigitRun(double v, DigitRun &out)
{
    Decimal13 d;
    if (!decompose13(v, d))
        return detail::cleanedDigitRunByText(v, out);
    const std::uint64_t sixteen = detail::sixteenNibbles(d.digits);
    if (d.whole) {
        if (sixteen == 0) {
            out.nibbles = 0;
            out.count = 1;
            return true;
        }
        const int zeros = std::countr_zero(sixteen) / 4;
        out.nibbles = sixteen >> (4 * zeros);
        out.count = static_cast<unsigned>(16 - zeros);
        return true;
    }
    // Thirteen digits (the first is not zero); trailing zeros are dropped except where the
    // whole part needs them.
    const std::uint64_t digits = sixteen >> (4 * (16 - kSignificantDigits));
    const int kept = (63 - std::countl_zero(digits)) / 4 + 1;
    const int e = d.exponent;
    if (e >= 0 && e <= kHighestPlainExponent) {
        out.nibbles = digits;
        out.count = static_cast<unsigned>(std::max(e + 1, kept));
    } else if (e < 0 && e >= kLowestPlainExponent) {
        out.nibbles = digits << 4;
        out.count = static_cast<unsigned>(kept + 1);
    } else {
        const int a = e < 0 ? -e : e;
        std::uint64_t exponent = static_cast<std::uint64_t>(a / 10 % 10) | (static_cast<std::uint64_t>(a % 10) << 4);
        int exponentDigits = 2;
        if (a >= 100) {
            exponent = static_cast<std::uint64_t>(a / 100) | (exponent << 4);
            exponentDigits = 3;
        }
        out.nibbles = digits | (exponent << (4 * kept));
        out.count = static_cast<unsigned>(kept + exponentDigits);
    }
    return true;
}

} // namespace ql::engine::formula
