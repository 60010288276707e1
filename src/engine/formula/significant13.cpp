#include "formula/significant13.h"

#include "text/number.h"

#include <algorithm>
#include <bit>
#include <cstring>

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
    const int estimate = ((64 - std::countl_zero(n | 1)) * 1233) >> 12;
    const std::size_t count = static_cast<std::size_t>(estimate) + ((n | 1) >= kWholePow10[estimate] ? 1 : 0);
    std::memcpy(out, digits + 13 - count, kCopy);
    return count;
}

// The 13 digits of a scaled Decimal13 and how many remain without trailing zeros.
std::size_t scaledDigits(std::uint64_t m, char (&digits)[kDigitBuffer])
{
    writeDigits13(m, digits);
    std::size_t kept = 13;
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
    if (e >= -4 && e <= 12) {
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
    if (e >= -4 && e <= 12) {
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

} // namespace ql::engine::formula
