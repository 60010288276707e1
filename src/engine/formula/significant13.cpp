#include "formula/significant13.h"

#include "text/number.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <iterator>

namespace ql::engine::formula {
namespace {

constexpr char kDigitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                               "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                               "8081828384858687888990919293949596979899";

void writePair(char *out, std::uint32_t n)
{
    std::memcpy(out, kDigitPairs + 2 * n, 2);
}

// The 13 digits of n < 1e13, leading zeros included: two independent halves, two digits at a
// time, to keep the dependency chains short.
void writeDigits13(std::uint64_t n, char *out)
{
    const auto high = static_cast<std::uint32_t>(n / 10000000); // 6 digits
    const auto low = static_cast<std::uint32_t>(n % 10000000); // 7 digits
    writePair(out, high / 10000);
    writePair(out + 2, high / 100 % 100);
    writePair(out + 4, high % 100);
    out[6] = static_cast<char>('0' + low / 1000000);
    const std::uint32_t rest = low % 1000000;
    writePair(out + 7, rest / 10000);
    writePair(out + 9, rest / 100 % 100);
    writePair(out + 11, rest % 100);
}

constexpr std::uint64_t kWholePow10[14] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000,
    10000000000, 100000000000, 1000000000000, 10000000000000};

// Digits are copied 16 bytes at a time: a fixed-size copy is a couple of moves, a
// variable-size one a library call. Buffers are sized for it (kDigitBuffer here,
// kNumberTextCapacity for the output).
constexpr std::size_t kCopy = 16;
constexpr std::size_t kDigitBuffer = 32;

// Writes the decimal digits of a whole n < 1e13 and returns the count.
std::size_t writeWhole(std::uint64_t n, char *out)
{
    char digits[kDigitBuffer];
    writeDigits13(n, digits);
    // Digit count from the bit length: log10(2) ≈ 1233 / 4096, off by at most one.
    constexpr int kLog10Of2Times4096 = 1233;
    const int estimate = ((64 - std::countl_zero(n | 1)) * kLog10Of2Times4096) >> 12;
    const std::size_t count = static_cast<std::size_t>(estimate) + ((n | 1) >= kWholePow10[estimate] ? 1 : 0);
    std::memcpy(out, digits + kSignificantDigits - count, kCopy);
    return count;
}

// The 13 digits of a scaled Decimal13 and how many remain without trailing zeros.
std::size_t scaledDigits(std::uint64_t m, char (&digits)[kDigitBuffer])
{
    writeDigits13(m, digits);
    std::size_t kept = kSignificantDigits;
    while (kept > 1 && digits[kept - 1] == '0')
        --kept;
    return kept;
}

std::size_t writeExponent(int e, char *out)
{
    std::size_t len = 0;
    const int a = e < 0 ? -e : e;
    if (a >= 100)
        out[len++] = static_cast<char>('0' + a / 100);
    out[len++] = static_cast<char>('0' + a / 10 % 10);
    out[len++] = static_cast<char>('0' + a % 10);
    return len;
}

std::size_t textRoute(double v, char *out, bool cleaned)
{
    const std::string t = text::format13(v);
    std::size_t len = 0;
    for (char c : t) {
        if (cleaned && (c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+'))
            continue;
        if (len < kNumberTextCapacity)
            out[len++] = c;
    }
    return len;
}

} // namespace

namespace detail {

namespace {

// log10(2) ≈ 78913 / 2^18: the binary exponent times this is the decimal exponent or one less.
constexpr int kLog10Of2Times2To18 = 78913;

int biasedExponent(double positive)
{
    return static_cast<int>(std::bit_cast<std::uint64_t>(positive) >> kFractionBits);
}

// floor(log2 a × log10 2), for a positive finite `a`.
int estimatedDecimalExponent(double a)
{
    const int binaryExponent = biasedExponent(a) - kExponentBias;
    return (binaryExponent * kLog10Of2Times2To18) >> 18;
}

// Decimal exponent of a positive `a` in [1e-10, 1e34): the estimate is the exponent or one
// below it, and one comparison with the nearest double to the next power settles which.
// Those below 1 are not exact; a value they misplace ends up outside the scaled range and takes
// the text route.
int decimalExponent(double a)
{
    int e = estimatedDecimalExponent(a);
    if (e < kLowestExactExponent - 1) // never for a >= 1e-10; keeps pow10Span in its range
        e = kLowestExactExponent - 1;
    return e + (a >= pow10Span(e + 1) ? 1 : 0);
}

// Correctly rounded doubles of 10^0 .. 10^308 (the largest power below the double range): each
// within half a unit in the last place of the exact power, which bounds the error of a scale
// beyond the exact powers.
constexpr int kLargestPow10 = std::numeric_limits<double>::max_exponent10;
constexpr double kPow10[309] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22, 1e23, 1e24, 1e25, 1e26, 1e27, 1e28, 1e29, 1e30, 1e31, 1e32, 1e33, 1e34,
    1e35, 1e36, 1e37, 1e38, 1e39, 1e40, 1e41, 1e42, 1e43, 1e44, 1e45, 1e46, 1e47, 1e48, 1e49, 1e50, 1e51, 1e52, 1e53,
    1e54, 1e55, 1e56, 1e57, 1e58, 1e59, 1e60, 1e61, 1e62, 1e63, 1e64, 1e65, 1e66, 1e67, 1e68, 1e69, 1e70, 1e71, 1e72,
    1e73, 1e74, 1e75, 1e76, 1e77, 1e78, 1e79, 1e80, 1e81, 1e82, 1e83, 1e84, 1e85, 1e86, 1e87, 1e88, 1e89, 1e90, 1e91,
    1e92, 1e93, 1e94, 1e95, 1e96, 1e97, 1e98, 1e99, 1e100, 1e101, 1e102, 1e103, 1e104, 1e105, 1e106, 1e107, 1e108,
    1e109, 1e110, 1e111, 1e112, 1e113, 1e114, 1e115, 1e116, 1e117, 1e118, 1e119, 1e120, 1e121, 1e122, 1e123, 1e124,
    1e125, 1e126, 1e127, 1e128, 1e129, 1e130, 1e131, 1e132, 1e133, 1e134, 1e135, 1e136, 1e137, 1e138, 1e139, 1e140,
    1e141, 1e142, 1e143, 1e144, 1e145, 1e146, 1e147, 1e148, 1e149, 1e150, 1e151, 1e152, 1e153, 1e154, 1e155, 1e156,
    1e157, 1e158, 1e159, 1e160, 1e161, 1e162, 1e163, 1e164, 1e165, 1e166, 1e167, 1e168, 1e169, 1e170, 1e171, 1e172,
    1e173, 1e174, 1e175, 1e176, 1e177, 1e178, 1e179, 1e180, 1e181, 1e182, 1e183, 1e184, 1e185, 1e186, 1e187, 1e188,
    1e189, 1e190, 1e191, 1e192, 1e193, 1e194, 1e195, 1e196, 1e197, 1e198, 1e199, 1e200, 1e201, 1e202, 1e203, 1e204,
    1e205, 1e206, 1e207, 1e208, 1e209, 1e210, 1e211, 1e212, 1e213, 1e214, 1e215, 1e216, 1e217, 1e218, 1e219, 1e220,
    1e221, 1e222, 1e223, 1e224, 1e225, 1e226, 1e227, 1e228, 1e229, 1e230, 1e231, 1e232, 1e233, 1e234, 1e235, 1e236,
    1e237, 1e238, 1e239, 1e240, 1e241, 1e242, 1e243, 1e244, 1e245, 1e246, 1e247, 1e248, 1e249, 1e250, 1e251, 1e252,
    1e253, 1e254, 1e255, 1e256, 1e257, 1e258, 1e259, 1e260, 1e261, 1e262, 1e263, 1e264, 1e265, 1e266, 1e267, 1e268,
    1e269, 1e270, 1e271, 1e272, 1e273, 1e274, 1e275, 1e276, 1e277, 1e278, 1e279, 1e280, 1e281, 1e282, 1e283, 1e284,
    1e285, 1e286, 1e287, 1e288, 1e289, 1e290, 1e291, 1e292, 1e293, 1e294, 1e295, 1e296, 1e297, 1e298, 1e299, 1e300,
    1e301, 1e302, 1e303, 1e304, 1e305, 1e306, 1e307, 1e308};
static_assert(std::size(kPow10) == kLargestPow10 + 1);

// 5^27 is the largest power of five below 2^64.
constexpr std::uint64_t kPow5[28] = {1ULL, 5ULL, 25ULL, 125ULL, 625ULL, 3125ULL, 15625ULL, 78125ULL, 390625ULL,
    1953125ULL, 9765625ULL, 48828125ULL, 244140625ULL, 1220703125ULL, 6103515625ULL, 30517578125ULL, 152587890625ULL,
    762939453125ULL, 3814697265625ULL, 19073486328125ULL, 95367431640625ULL, 476837158203125ULL, 2384185791015625ULL,
    11920928955078125ULL, 59604644775390625ULL, 298023223876953125ULL, 1490116119384765625ULL, 7450580596923828125ULL};

// Thirteen digits rounded up to 10^13 stand for the next power of ten.
bool normalised(std::uint64_t m, int e, std::uint64_t &digits, int &exponent)
{
    if (m == kSmallest14Digits) {
        m = kSmallest13Digits;
        ++e;
    }
    if (m < kSmallest13Digits || m >= kSmallest14Digits)
        return false; // a misplaced exponent
    digits = m;
    exponent = e;
    return true;
}

struct Bits {
    std::uint64_t mantissa; // with its leading bit
    int exponent; // value = mantissa × 2^exponent
};

Bits bitsOf(double a)
{
    constexpr std::uint64_t kLeadingBit = std::uint64_t {1} << kFractionBits;
    const auto bits = std::bit_cast<std::uint64_t>(a);
    return {(bits & (kLeadingBit - 1)) | kLeadingBit, biasedExponent(a) - kExponentBias - kFractionBits};
}

// a × b as a 128-bit number, in portable halves.
struct Wide {
    std::uint64_t high;
    std::uint64_t low;
};

Wide multiply(std::uint64_t a, std::uint64_t b)
{
    const std::uint64_t aLow = a & 0xFFFFFFFFULL, aHigh = a >> 32;
    const std::uint64_t bLow = b & 0xFFFFFFFFULL, bHigh = b >> 32;
    const std::uint64_t ll = aLow * bLow, lh = aLow * bHigh, hl = aHigh * bLow, hh = aHigh * bHigh;
    const std::uint64_t mid = (ll >> 32) + (lh & 0xFFFFFFFFULL) + (hl & 0xFFFFFFFFULL);
    return {hh + (lh >> 32) + (hl >> 32) + (mid >> 32), (mid << 32) | (ll & 0xFFFFFFFFULL)};
}

bool bitAt(const Wide &w, int i)
{
    return ((i < 64 ? w.low >> i : w.high >> (i - 64)) & 1) != 0;
}

// Whether any bit below position i is set.
bool anyBelow(const Wide &w, int i)
{
    if (i < 64)
        return (w.low & ((1ULL << i) - 1)) != 0;
    return w.low != 0 || (w.high & ((1ULL << (i - 64)) - 1)) != 0;
}

// Exactly, for a = M × 2^E with decimal exponent e <= 12: the scaled value a × 10^k (k = 12 − e)
// is M × 5^k × 2^(E + k), a 128-bit whole number shifted right; the bits shifted out decide the
// rounding, half to even.
bool exactScaledSmall(double a, int e, std::uint64_t &digits, int &exponent)
{
    const Bits b = bitsOf(a);
    const int k = kLeadingPower - e;
    if (k < 0 || k > kLargestExactPow10)
        return false;
    const Wide p = multiply(b.mantissa, kPow5[k]);
    const int shift = -(b.exponent + k);
    // A whole scaled value is exact as computed, so it never comes here near a tie.
    if (shift <= 0 || shift >= 128)
        return false;
    std::uint64_t q;
    if (shift < 64) {
        if ((p.high >> shift) != 0)
            return false;
        q = (p.low >> shift) | (p.high << (64 - shift));
    } else {
        q = p.high >> (shift - 64);
    }
    const bool half = bitAt(p, shift - 1);
    const bool up = half && (anyBelow(p, shift - 1) || (q & 1) != 0);
    return normalised(q + (up ? 1 : 0), e, digits, exponent);
}

// Exactly, for 1e13 <= a < 1e19: its whole part and whether a fraction remains, divided by
// 10^(e − 12) in 64-bit integers, half to even.
bool exactScaledLarge(double a, int e, std::uint64_t &digits, int &exponent)
{
    static constexpr std::uint64_t kWhole[7] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    const int k = e - kLeadingPower;
    if (k < 1 || k >= static_cast<int>(std::size(kWhole)))
        return false;
    const Bits b = bitsOf(a);
    std::uint64_t n;
    bool fraction = false;
    if (b.exponent >= 0) {
        n = b.mantissa << b.exponent;
    } else {
        n = b.mantissa >> -b.exponent;
        fraction = (b.mantissa & ((1ULL << -b.exponent) - 1)) != 0;
    }
    const std::uint64_t p = kWhole[k];
    const std::uint64_t q = n / p, r = n % p, half = p / 2;
    const bool up = r > half || (r == half && (fraction || (q & 1) != 0));
    return normalised(q + (up ? 1 : 0), e, digits, exponent);
}

// Beyond the exact powers: a scale by a correctly rounded power of ten is within 2.3e-3 of the
// exact scaled value (two roundings of at most 2^-53 each, on a value below 1e13), so a margin
// of 0.49 from a tie decides the rounding. The margin is wider than the table route's: this
// route is rare and the text route settles what it leaves.
constexpr double kApproximateClearOfTie = 0.49;

bool approximateScaled(double a, std::uint64_t &digits, int &exponent)
{
    int e = estimatedDecimalExponent(a);
    auto scale = [a](int decimal) {
        const int k = kLeadingPower - decimal;
        return k >= 0 ? a * kPow10[k] : a / kPow10[-k];
    };
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (kLeadingPower - e > kLargestPow10 || e - kLeadingPower > kLargestPow10)
            return false;
        const double s = scale(e);
        if (s >= kSmallest14DigitValue) {
            ++e;
        } else if (s < static_cast<double>(kSmallest13Digits)) {
            --e;
        } else {
            const double m = (s + kRoundingShift) - kRoundingShift;
            if (!(std::fabs(s - m) < kApproximateClearOfTie))
                return false;
            return normalised(static_cast<std::uint64_t>(m), e, digits, exponent);
        }
    }
    return false;
}

// n × 2^exponent rounded to the nearest double, ties to even, as a correctly rounding
// conversion gives it; `inexact` says that a fraction below n's last bit is not zero. Callers
// give at least 55 bits wherever `inexact` may be set, and results in the normal range.
double scaledRounded(unsigned __int128 n, bool inexact, int exponent)
{
    const auto high = static_cast<std::uint64_t>(n >> 64);
    const int bits = high != 0 ? 128 - std::countl_zero(high) : 64 - std::countl_zero(static_cast<std::uint64_t>(n));
    if (bits <= 53)
        return std::ldexp(static_cast<double>(static_cast<std::uint64_t>(n)), exponent);
    const int drop = bits - 53;
    auto kept = static_cast<std::uint64_t>(n >> drop);
    const unsigned __int128 rest = n & ((static_cast<unsigned __int128>(1) << drop) - 1);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (drop - 1);
    if (rest > half || (rest == half && (inexact || (kept & 1) != 0)))
        ++kept; // 2^53 at most, still exact
    return std::ldexp(static_cast<double>(kept), exponent + drop);
}

// The double that m × 10^(e − 12) reads as: one correctly rounded operation with an exact power,
// the exact product or quotient by a power of five rounded once, or the text→number rule's own
// conversion.
double valueOf(std::uint64_t m, int e)
{
    const int q = e - kLeadingPower;
    if (q >= 0 && q <= kLargestExactPow10)
        return static_cast<double>(m) * kExactPow10[q];
    if (q < 0 && q >= -kLargestExactPow10)
        return static_cast<double>(m) / kExactPow10[-q];
    // m × 10^q = m × 5^q × 2^q: exact in 128 bits for 5^q below 2^64 (m is below 2^44).
    constexpr int kPow5Count = static_cast<int>(std::size(kPow5));
    if (q > 0 && q < kPow5Count)
        return scaledRounded(static_cast<unsigned __int128>(m) * kPow5[q], false, q);
    // m / 10^k = (m × 2^s / 5^k) × 2^(−s − k): m × 2^s just below 2^127 leaves a quotient of at
    // least 63 bits, and the remainder tells whether a fraction is left.
    if (q < 0 && q > -kPow5Count && m != 0) {
        const int k = -q;
        const int shift = 127 - (64 - std::countl_zero(m));
        const unsigned __int128 numerator = static_cast<unsigned __int128>(m) << shift;
        const unsigned __int128 quotient = numerator / kPow5[k];
        return scaledRounded(quotient, numerator % kPow5[k] != 0, -shift - k);
    }
    // Thirteen digits (m is below 10^13: the last thirteen of sixteen), then the exponent.
    char text[32];
    const std::uint64_t nibbles = detail::sixteenNibbles(m) >> (4 * (16 - kSignificantDigits));
    for (int i = 0; i < kSignificantDigits; ++i)
        text[i] = static_cast<char>('0' + ((nibbles >> (4 * i)) & 15));
    text[kSignificantDigits] = 'e';
    const char *end = std::to_chars(text + kSignificantDigits + 1, text + sizeof text, q).ptr;
    double value = 0;
    std::from_chars(text, end, value);
    return value;
}

} // namespace

// The rare route's ranges. From 10^kLowestExactExponent to 1e34, the binade table's range, a
// value is settled exactly: through a 128-bit product up to 13 digits before the point, through
// its 64-bit whole part below 1e19 (2^64 ≈ 1.8e19), and by the text beyond. Outside it a
// correctly rounded power scales, and near-ties go to the text. So does everything below
// 1e-290: its scale 10^(12 − e) would near 10^308, the largest power a double holds, and
// subnormal values below 2.2e-308 have lost bits.
constexpr double kLowestExactValue = pow10Span(kLowestExactExponent);
constexpr double kTableRangeEnd = 1e34;
constexpr double kWholePartEnd = 1e19;
constexpr double kLowestApproximateValue = 1e-290;

bool scaledDecimal13Rare(double a, std::uint64_t &digits, int &exponent)
{
    if (!std::isfinite(a))
        return false;
    if (a >= kLowestExactValue && a < kTableRangeEnd) {
        const int e = decimalExponent(a);
        if (e <= kLeadingPower)
            return exactScaledSmall(a, e, digits, exponent);
        if (a < kWholePartEnd)
            return exactScaledLarge(a, e, digits, exponent);
        return false;
    }
    if (a >= kLowestApproximateValue)
        return approximateScaled(a, digits, exponent);
    return false;
}

double round13Rare(double v)
{
    std::uint64_t m;
    int e;
    if (!scaledDecimal13Rare(std::fabs(v), m, e))
        return round13Slow(v);
    const double r = valueOf(m, e);
    return std::signbit(v) ? -r : r;
}

double round13Slow(double v)
{
    return text::halfWidthTextToNumber(text::format13(v));
}

} // namespace detail

std::size_t format13Into(double v, char *out)
{
    Decimal13 d;
    if (!decompose13(v, d))
        return textRoute(v, out, false);
    std::size_t len = 0;
    if (d.negative)
        out[len++] = '-';
    if (d.whole)
        return len + writeWhole(d.digits, out + len);
    char digits[kDigitBuffer];
    const std::size_t kept = scaledDigits(d.digits, digits);
    const int e = d.exponent;
    if (e >= kLowestPlainExponent && e <= kHighestPlainExponent) {
        if (e >= 0) {
            const auto whole = static_cast<std::size_t>(e) + 1;
            std::memcpy(out + len, digits, kCopy);
            len += whole;
            if (kept > whole) {
                out[len++] = '.';
                std::memcpy(out + len, digits + whole, kCopy);
                len += kept - whole;
            }
        } else {
            std::memcpy(out + len, "0.0000", 6);
            len += 2 + static_cast<std::size_t>(-e - 1);
            std::memcpy(out + len, digits, kCopy);
            len += kept;
        }
        return len;
    }
    out[len++] = digits[0];
    if (kept > 1) {
        out[len++] = '.';
        std::memcpy(out + len, digits + 1, kCopy);
        len += kept - 1;
    }
    out[len++] = 'e';
    out[len++] = e < 0 ? '-' : '+';
    return len + writeExponent(e, out + len);
}

std::size_t cleaned13Into(double v, char *out)
{
    Decimal13 d;
    if (!decompose13(v, d))
        return textRoute(v, out, true);
    if (d.whole)
        return writeWhole(d.digits, out);
    char digits[kDigitBuffer];
    const std::size_t kept = scaledDigits(d.digits, digits);
    const int e = d.exponent;
    std::memcpy(out, digits, kCopy);
    if (e >= kLowestPlainExponent && e <= kHighestPlainExponent) {
        if (e >= 0)
            return std::max(static_cast<std::size_t>(e) + 1, kept);
        // "0." and the zeros after the point, less the point.
        const auto zeros = static_cast<std::size_t>(-e);
        std::memcpy(out, "0000", 4);
        std::memcpy(out + zeros, digits, kCopy);
        return zeros + kept;
    }
    return kept + writeExponent(e, out + kept);
}

namespace detail {

bool cleanedDigitRunByText(double v, DigitRun &out)
{
    if (!std::isfinite(v))
        return false;
    char text[kNumberTextCapacity];
    const std::size_t len = textRoute(v, text, true);
    std::uint64_t nibbles = 0;
    unsigned count = 0;
    for (std::size_t i = 0; i < len && count < 16; ++i) {
        if (i > 0 && text[i] == '0' && count == 1 && text[0] == '0')
            continue; // the opening zeros count once
        nibbles |= static_cast<std::uint64_t>(text[i] - '0') << (4 * count++);
    }
    out.nibbles = nibbles;
    out.count = count;
    return true;
}

} // namespace detail

} // namespace ql::engine::formula
