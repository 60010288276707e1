// The fast path against the literal evaluator: the same bytes for every formula and draw.

#include "formula/evaluatorkind.h"
#include "formula/fastformula.h"
#include "formula/formulaevaluator.h"
#include "formula/plancoder.h"
#include "formula/significant13.h"
#include "search/formulagenerator.h"

#include "text/number.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <thread>

using namespace ql::engine::formula;
using ql::engine::search::generateFormula;
namespace text = ql::engine::text;

namespace {

std::string randomDraw(std::mt19937_64 &rng)
{
    std::string d(5, '0');
    for (char &c : d)
        c = static_cast<char>('0' + rng() % 10);
    return d;
}

// The fast path's answer for `formula` with its letters replaced by `chars`, or nullopt when it
// leaves the case to the literal evaluator.
std::optional<std::string> fastText(const FastFormula &f, std::string_view chars)
{
    Slots slots;
    for (std::size_t s = 0; s < 5; ++s) {
        if (s >= chars.size())
            slots[s] = kEmptySlot;
        else if (chars[s] >= '0' && chars[s] <= '9')
            slots[s] = static_cast<std::int8_t>(chars[s] - '0');
        else
            return std::nullopt;
    }
    FastResult r;
    if (!f.evaluate(slots, r))
        return std::nullopt;
    char buf[kResultTextCapacity];
    return std::string(buf, resultTextInto(r, buf));
}

// Formulas by hand: odd shapes, exact ties, long operands, divisions by zero, lone operands,
// and texts the fast path must refuse.
const char *const kOddFormulas[] = {
    "BC-26EE",
    "73531E89D8+41-43-97/7-80",
    "ABCDE*ABCDE*ABCDE*A0",
    "A*A",
    "E/D",
    "1+",
    "A",
    "007",
    "ABCDE",
    "A-A",
    "0-A*0",
    "A-B-C-D-E",
    "A/B/C/D/E",
    "E-D*C/B+A",
    "A/0",
    "A/0*B",
    "A/0+B",
    "5/A0-1",
    "A*0/0",
    "A/00000*7-3",
    "00000/A",
    "9999999999*9999999999*9999999999",
    // Products and sums on either side of thirteen digits, where roundings may be left out.
    "999999E*9999D9",
    "9999999E*9999D9",
    "1-999999E*9999D9",
    "999999999999E+9*AB",
    "999999999999E+99-9999999999999",
    "0-999999E*9999D9*9",
    "99999999*99999999",
    "1234567890123456789+A",
    "12345678901234567890+A",
    "1/3*3",
    "2469135780247/2",
    "12345678901234+1",
    "12345678901224+1",
    "12345678901225-1",
    "1/8*A",
    "1/3-1/3",
    "A-A-A",
    "0/1-0",
    "1-1*0",
    "0*1-0*1",
    "A/3/7/11/13/17/19/23",
    "1/9999999999/9999999999",
    "1/9999999999/9999999999/9999999999",
    "99999999999999999999*99999999999999",
    "A-12345678901234567",
    "A-1234567890123456789*3",
    "0-1234567890123456789",
    "abcde-ABCDE",
    "a*b+c/d-e",
    "-A",
    "A--B",
    "(A+B)*C",
    "A+",
    "+A",
    "A**B",
    "A B",
    "A.5+1",
    "A%B",
    "A\\B",
    "A$B",
    "A==B",
    "f(A)",
    "x+A",
    "A^B",
    "AE90A",
    "ABCDEABCDEABCDEABCD*2",
    "ABCDEABCDEABCDEABCDE*2",
    "E/D-1",
    "DE+1",
    "DE*1",
    "C",
    "EEEE+EEEE",
    "1+2+3+4+5+6+7+8+9+10+11+12+13+14+15+16",
    "1+2+3+4+5+6+7+8+9+10+11+12+13+14+15+16+17",
};

const char *const kOddDraws[] = {"12345", "00000", "99999", "10000", "90817", "12340", "1234", "", "1", "12a45",
    "1 345", "123456", "-1234", "5e+12", "ABCDE"};

std::string runText(const DigitRun &run)
{
    std::string text;
    for (unsigned i = 0; i < run.count; ++i)
        text += static_cast<char>('0' + ((run.nibbles >> (4 * i)) & 15));
    return text;
}

// The digits of a codes text as a set (bit d for digit d).
unsigned digitSet(std::string_view codes)
{
    unsigned set = 0;
    for (char c : codes)
        set |= 1u << (c - '0');
    return set;
}

// A cleaned text whose opening zeros ("0.000…" without its point) count once.
std::string openingZerosOnce(std::string cleaned)
{
    while (cleaned.size() > 1 && cleaned[0] == '0' && cleaned[1] == '0')
        cleaned.erase(0, 1);
    return cleaned;
}

} // namespace

TEST(Significant13, MatchesTheTextRoundTrip)
{
    std::mt19937_64 rng(20240601);
    auto check = [](double v) {
        const std::string text = text::format13(v);
        const double expected = text::halfWidthTextToNumber(text);
        const double got = round13(v);
        if (std::isnan(expected))
            ASSERT_TRUE(std::isnan(got)) << text;
        else
            ASSERT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(expected)) << text;
        char buf[kNumberTextCapacity];
        ASSERT_EQ(std::string(buf, format13Into(v, buf)), text);
        std::string cleaned;
        for (char c : text) {
            if (!std::strchr(".eE-+", c))
                cleaned += c;
        }
        ASSERT_EQ(std::string(buf, cleaned13Into(v, buf)), cleaned) << text;
        DigitRun run;
        ASSERT_EQ(cleanedDigitRun(v, run), std::isfinite(v)) << text;
        if (std::isfinite(v)) {
            ASSERT_EQ(runText(run), openingZerosOnce(cleaned)) << text;
        }
    };
    const double specials[] = {0.0, -0.0, 1.0, -1.0, 9999999999999.0, 10000000000000.0, 9999999999999.5,
        1234567890123.5, 1234567890122.5, 0.1, 0.3, 1e-4, 9.99999999999995e-5, 1e-5, 1e-10, 9.999999999999e-11, 1e-11,
        1e33, 9.9999999999999e33, 1e34, 1e300, 5e-324, 2.2250738585072014e-308, std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), 9007199254740993.0,
        0.99999999999995, 0.99999999999994999};
    for (double v : specials) {
        check(v);
        check(-v);
    }
    std::uniform_int_distribution<std::int64_t> whole(-99999999999999999, 99999999999999999);
    std::uniform_int_distribution<int> exponent(-12, 36);
    for (int i = 0; i < 200000; ++i) {
        check(static_cast<double>(whole(rng)));
        check(static_cast<double>(whole(rng)) / static_cast<double>(1 + rng() % 100000));
        check(static_cast<double>(whole(rng) % 100000000) * std::pow(10.0, exponent(rng)));
        // Exact decimal ties at the 13th digit, and their neighbours.
        const double tie = (static_cast<double>(rng() % 9000000000000ULL + 1000000000000ULL) + 0.5);
        check(tie);
        check(std::nextafter(tie, 0.0));
        check(std::nextafter(tie, 1e300));
        check(std::bit_cast<double>(rng()));
    }
}

// The cases the quick scale cannot decide: exact and near ties at the thirteenth digit, at
// every magnitude, and values beyond the exact powers of ten.
TEST(Significant13, TiesAndFarMagnitudesMatchTheTextRoundTrip)
{
    std::mt19937_64 rng(20240602);
    auto check = [](double v) {
        for (double x : {v, std::nextafter(v, 0.0), std::nextafter(v, 1e308), -v}) {
            const std::string text = text::format13(x);
            ASSERT_EQ(std::bit_cast<std::uint64_t>(round13(x)),
                std::bit_cast<std::uint64_t>(text::halfWidthTextToNumber(text)))
                << text << " from " << x;
            std::string cleaned;
            for (char c : text) {
                if (!std::strchr(".eE-+", c))
                    cleaned += c;
            }
            DigitRun run;
            ASSERT_TRUE(cleanedDigitRun(x, run)) << text;
            ASSERT_EQ(runText(run), openingZerosOnce(cleaned)) << text;
        }
    };
    std::uniform_int_distribution<std::uint64_t> thirteen(1000000000000ULL, 9999999999999ULL);
    for (int i = 0; i < 20000; ++i) {
        // Exact ties below 10^13: a whole part of 14 − j digits and an odd number of 2^-j, whose
        // j decimals end in 5.
        const int j = 1 + static_cast<int>(rng() % 13);
        const auto low = static_cast<std::uint64_t>(std::pow(10.0, 13 - j));
        const std::uint64_t whole = low + rng() % (9 * low);
        const std::uint64_t odd = (rng() % (1ULL << j)) | 1;
        check(static_cast<double>(whole) + std::ldexp(static_cast<double>(odd), -j));
        // Exact and near ties of whole numbers from 10^13 on: 13 digits, then 5 and zeros.
        const int k = 1 + static_cast<int>(rng() % 8);
        check(static_cast<double>(thirteen(rng)) * std::pow(10.0, k) + 5 * std::pow(10.0, k - 1));
        check(static_cast<double>(thirteen(rng) * 10 + 5) / 2); // x.5 above 10^13
        // Near ties written as decimals, read back as the nearest double, at any magnitude.
        const std::string tie
            = std::to_string(thirteen(rng)) + "5e" + std::to_string(static_cast<int>(rng() % 590) - 300);
        check(text::halfWidthTextToNumber(tie));
        // Dyadic values of every size: their decimal expansions end in 5.
        check(std::ldexp(static_cast<double>(rng() >> (rng() % 64) | 1), static_cast<int>(rng() % 200) - 130));
        // Far magnitudes, and more of those just beyond the exact powers of ten, where the
        // digits are scaled back in 128-bit arithmetic.
        check(static_cast<double>(thirteen(rng)) * std::pow(10.0, static_cast<int>(rng() % 590) - 300));
        const int near = static_cast<int>(rng() % 14) + (rng() % 2 == 0 ? 32 : -20);
        check(static_cast<double>(thirteen(rng)) * std::pow(10.0, near - 12));
        check(text::halfWidthTextToNumber(std::to_string(thirteen(rng)) + "5e" + std::to_string(near - 13)));
        // Below 1e-10, where the digits are scaled back by a 64-bit reciprocal.
        check(std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 75) - 157));
    }
    // Powers of ten and the values that round up to them: at the nearest double to a power of
    // ten that is not one (1e23 lies just below), the scaled value lies just outside 13 digits.
    for (int k = -14; k <= 40; ++k) {
        check(text::halfWidthTextToNumber("1e" + std::to_string(k)));
        check(text::halfWidthTextToNumber("9.99999999999951e" + std::to_string(k)));
        check(text::halfWidthTextToNumber("9.99999999999949e" + std::to_string(k)));
    }
    for (double v : {1e34, 9.9999999999995e33, 1e35, 1e-10, 9.99999999999995e-11, 1e-290, 1.797693134862e308,
             std::numeric_limits<double>::max(), std::numeric_limits<double>::min(), 2.5e-300, 5e-324}) {
        check(v);
    }
}

// A value that is already the nearest double to thirteen digits reads back as itself; near the
// exact powers of ten that takes the scaling in 128-bit arithmetic, and below 1e-10 the scaling
// by a reciprocal, which must round once and as the text would, even where the dropped bits
// are exactly half a unit above a remainder.
TEST(Significant13, ThirteenDigitValuesReadBackAsThemselves)
{
    std::mt19937_64 rng(77);
    for (int i = 0; i < 400000; ++i) {
        const std::uint64_t m = 1000000000000ULL + rng() % 9000000000000ULL;
        const int q = static_cast<int>(rng() % 78) - 44; // 1e-32 to 1e46
        const double x = text::halfWidthTextToNumber(std::to_string(m) + "e" + std::to_string(q));
        ASSERT_EQ(std::bit_cast<std::uint64_t>(round13(x)), std::bit_cast<std::uint64_t>(x)) << m << "e" << q;
    }
}

// The digits of whole numbers: every four-digit lane value in every lane.
TEST(Significant13, WholeNumberDigits)
{
    for (std::uint64_t i = 0; i < 100000; ++i) {
        const std::uint64_t n = i * 100000000 + (i % 10000) * 10000 + (9999 - i % 10000);
        DigitRun run;
        ASSERT_TRUE(cleanedDigitRun(static_cast<double>(n), run));
        ASSERT_EQ(runText(run), std::to_string(n));
    }
}

TEST(FastFormula, CompilesOnlyItsSubset)
{
    EXPECT_TRUE(FastFormula::compile("B7+1E9C3A*40D", true).has_value());
    EXPECT_TRUE(FastFormula::compile("abcde-1", true).has_value());
    EXPECT_EQ(FastFormula::compile("BC-26EE", true)->slotMask(), 0b10110);
    EXPECT_TRUE(FastFormula::compile("23-2655", false).has_value());
    EXPECT_TRUE(FastFormula::compile("1234567890123456789+1", true).has_value());
    for (const char *f : {"", "-A", "A-", "A--B", "(A)", "A B", "A.5", "AF", "A%B", "12345678901234567890+1"})
        EXPECT_FALSE(FastFormula::compile(f, true).has_value()) << f;
    EXPECT_FALSE(FastFormula::compile("A+1", false).has_value()); // letters are names there
    std::string many = "1";
    for (int i = 0; i < FastFormula::kMaxOperands; ++i)
        many += "+1";
    EXPECT_FALSE(FastFormula::compile(many, true).has_value());
}

// Every formula the search generates is in the fast subset, and the fast evaluation gives the
// literal evaluator's text for both passes of the plan codes.
TEST(FastFormula, GeneratedFormulasEvaluateLikeTheLiteralEvaluator)
{
    std::mt19937_64 rng(7);
    int fastFirst = 0, fastSecond = 0, total = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::string formula = generateFormula(rng);
        const auto fast = FastFormula::compile(formula, true);
        ASSERT_TRUE(fast.has_value()) << formula;
        for (int k = 0; k < 3; ++k) {
            const std::string draw = randomDraw(rng);
            FormulaEvaluator ev;
            const std::string first = ev.evaluate(codesteps::substituteLetters(formula, draw));
            ++total;
            if (auto got = fastText(*fast, draw)) {
                ++fastFirst;
                ASSERT_EQ(*got, first) << formula << " / " << draw;
            }
            const std::string key = codesteps::distinctChars(codesteps::cleanResult(first));
            const std::string second = ev.evaluate(codesteps::substituteLetters(formula, key));
            if (auto got = fastText(*fast, key)) {
                ++fastSecond;
                ASSERT_EQ(*got, second) << formula << " / key " << key;
            }
        }
    }
    // The comparison must not be vacuous: nearly every evaluation takes the fast path.
    EXPECT_EQ(fastFirst, total);
    EXPECT_GT(fastSecond, total * 99 / 100);
}

TEST(PlanCoder, GeneratedFormulasGiveTheLiteralCodes)
{
    std::mt19937_64 rng(11);
    std::string out;
    for (int i = 0; i < 20000; ++i) {
        const std::string formula = generateFormula(rng);
        const auto fast = PlanCoder::make(formula, EvaluatorKind::Fast);
        ASSERT_TRUE(fast.compiled()) << formula;
        for (int k = 0; k < 3; ++k) {
            const std::string draw = randomDraw(rng);
            const int count = static_cast<int>(rng() % 12);
            fast.codes(draw, count, out);
            const std::string expected = formulaToCodes(formula, draw, count);
            ASSERT_EQ(out, expected) << formula << " / " << draw << " / " << count;
            ASSERT_EQ(fast.codeSet(draw, count), digitSet(expected)) << formula << " / " << draw << " / " << count;
        }
    }
}

// Plans computed two at a time must each be the plan computed alone: pairs of generated
// formulas (lone operands, short keys and the odd formulas among them), with draws that are
// not five digits and a literal coder now and then.
TEST(PlanCoder, PairedCodeSetsAreTheSingleOnes)
{
    std::mt19937_64 rng(23);
    std::vector<std::string> formulas(std::begin(kOddFormulas), std::end(kOddFormulas));
    for (int i = 0; i < 4000; ++i)
        formulas.push_back(i % 50 == 0 ? std::string("B") : generateFormula(rng));
    const std::string oddDraws[] = {"", "12", "1a345", "123456"};
    for (std::size_t i = 0; i + 1 < formulas.size(); ++i) {
        const auto a = PlanCoder::make(formulas[i], i % 40 == 7 ? EvaluatorKind::Literal : EvaluatorKind::Fast);
        const auto b = PlanCoder::make(formulas[i + 1], EvaluatorKind::Fast);
        for (int k = 0; k < 4; ++k) {
            const std::string drawA = randomDraw(rng);
            const std::string drawB = rng() % 30 == 0 ? oddDraws[rng() % 4] : randomDraw(rng);
            const int count = static_cast<int>(rng() % 12);
            unsigned setA = 0, setB = 0;
            PlanCoder::codeSetPair(a, DrawDigits::of(drawA), drawA, b, DrawDigits::of(drawB), drawB, count, setA, setB);
            ASSERT_EQ(setA, a.codeSet(drawA, count)) << a.formula() << " / " << drawA << " / " << count;
            ASSERT_EQ(setB, b.codeSet(drawB, count)) << b.formula() << " / " << drawB << " / " << count;
        }
    }
}

TEST(PlanCoder, OddFormulasAndDrawsGiveTheLiteralCodes)
{
    std::mt19937_64 rng(3);
    for (const char *formula : kOddFormulas) {
        const auto fast = PlanCoder::make(formula, EvaluatorKind::Fast);
        const auto literal = PlanCoder::make(formula, EvaluatorKind::Literal);
        EXPECT_FALSE(literal.compiled());
        std::vector<std::string> draws(std::begin(kOddDraws), std::end(kOddDraws));
        for (int k = 0; k < 40; ++k)
            draws.push_back(randomDraw(rng));
        for (const auto &draw : draws) {
            for (int count : {0, 1, 5, 10, 300}) {
                const std::string expected = formulaToCodes(formula, draw, count);
                EXPECT_EQ(fast.codes(draw, count), expected) << formula << " / " << draw << " / " << count;
                EXPECT_EQ(literal.codes(draw, count), expected) << formula << " / " << draw;
                EXPECT_EQ(fast.codeSet(draw, count), digitSet(expected)) << formula << " / " << draw << " / " << count;
                EXPECT_EQ(literal.codeSet(draw, count), digitSet(expected)) << formula << " / " << draw;
            }
            // The evaluation itself, where the fast path takes it.
            if (auto f = FastFormula::compile(formula, true)) {
                FormulaEvaluator ev;
                if (auto got = fastText(*f, draw)) {
                    EXPECT_EQ(*got, ev.evaluate(codesteps::substituteLetters(formula, draw)))
                        << formula << " / " << draw;
                }
            }
        }
    }
}

// Results whose cleaned text is unusual: exponent forms above 1e13 and below 1e-4 (their
// exponent digits join the digits), "0.000…" forms, whole numbers with trailing zeros, huge
// and tiny magnitudes beyond the exact powers of ten, exact ties at the thirteenth digit and
// results with few distinct digits, at every count from 0 to 11. Their first passes all take
// the fast path, so the comparison is not left to the literal fallback.
TEST(PlanCoder, UnusualResultTextsGiveTheLiteralCodes)
{
    const char *const formulas[] = {
        "10000000000000*A+0", // A e+13: one digit, then the exponent
        "A0000000000000/1*1", // the same from a long operand
        "ABCDE*ABCDE*ABCDE*A0", // 1.881365963625e+13
        "9999999999*9999999999*9999999999*9999999999*A", // beyond 1e34
        "ABCDE*99999999*99999999*99999999*99999999*99999999*99999999", // far beyond
        "1/9999999999/9999999999/9999999999/9999999999*A", // far below 1e-10
        // Thirteen digits and three exponent digits: sixteen, the most a run holds.
        "5/3/9999999999/9999999999/9999999999/9999999999/9999999999/9999999999/9999999999/9999999999/9999999999/"
        "9999999999*A",
        "7*3333333333*3333333333*3333333333*3333333333*3333333333*3333333333*3333333333*3333333333*3333333333*"
        "3333333333*3333333333*A",
        "5/1000000*A", // 5e-06 and its multiples
        "A/10000+0", // 0.000A: four opening zeros
        "A/100000", // below 1e-4: exponent form
        "1111111*1111111", // 1234567654321
        "AAAA*0+7", // one digit
        "A/A", // 1, or empty for A = 0
        "A-A", // 0
        "0-A*0", // a negated zero added
        "2469135780247/2*A", // exact ties of 13 digits
        "12345678901225/10*A", // a tie above 1e13 after the division
        "B/3*3", // 0.9999999999999 and the like
        "ABCDE/7/11/13",
        "E/D-1",
        "A*B/C-D*E",
    };
    const char *const draws[] = {"12345", "00000", "99999", "10000", "90817", "12340", "55555", "31415", "27182"};
    int fastTaken = 0;
    for (const char *formula : formulas) {
        const auto fast = PlanCoder::make(formula, EvaluatorKind::Fast);
        ASSERT_TRUE(fast.compiled()) << formula;
        for (const char *draw : draws) {
            for (int count = 0; count <= 11; ++count) {
                const std::string expected = formulaToCodes(formula, draw, count);
                EXPECT_EQ(fast.codes(draw, count), expected) << formula << " / " << draw << " / " << count;
                EXPECT_EQ(fast.codeSet(draw, count), digitSet(expected)) << formula << " / " << draw << " / " << count;
            }
            // The first pass itself is on the fast path for every one of them.
            FormulaEvaluator ev;
            const auto compiled = FastFormula::compile(formula, true);
            if (auto got = fastText(*compiled, draw)) {
                ++fastTaken;
                EXPECT_EQ(*got, ev.evaluate(codesteps::substituteLetters(formula, draw))) << formula << " / " << draw;
            }
        }
    }
    EXPECT_EQ(fastTaken, static_cast<int>(std::size(formulas) * std::size(draws)));
}

// A short key may empty the operand at an end of the text, leaving an operator there: only a
// leading minus still gives a number; a lone operator or one next to another is left to the
// literal evaluator.
TEST(FastFormula, OperandsEmptiedAtAnEndGiveTheLiteralText)
{
    struct Case {
        const char *formula;
        const char *key;
        std::optional<std::string> fast; // nullopt: left to the literal evaluator
    };
    const Case cases[] = {
        {"DE-08", "12", "-8"},
        {"E-0", "1", "-0"},
        {"DE-12*3", "12", "-36"},
        {"E-7+D", "1234", "-3"},
        {"E-7+D", "123", ""},
        {"E-7/0", "1", ""},
        {"E-7/0*5", "1", "0"},
        {"E-2/3-1", "1", "-1.666666666667"},
        {"E-12345678901234567*1", "1", "-1.234567890123e+16"},
        {"E-12345678901234567", "1", "-1.234567890123e+16"},
        {"DE+12", "1", ""},
        {"E*3-1", "1", ""},
        {"E/5", "", ""},
        {"12+DE", "12", ""},
        {"1-2*E", "1", ""},
        {"E-1+E", "", ""},
        {"E", "1", ""},
        {"DE*ED", "12", std::nullopt},
        {"1+DE-2", "12", std::nullopt},
        {"E-DE*2", "1", std::nullopt},
    };
    for (const Case &c : cases) {
        const auto f = FastFormula::compile(c.formula, true);
        ASSERT_TRUE(f.has_value()) << c.formula;
        FormulaEvaluator ev;
        const std::string literal = ev.evaluate(codesteps::substituteLetters(c.formula, c.key));
        EXPECT_EQ(fastText(*f, c.key), c.fast) << c.formula << " / key " << c.key;
        if (c.fast) {
            EXPECT_EQ(*c.fast, literal) << c.formula << " / key " << c.key;
        }
        for (int count : {1, 4, 10}) {
            EXPECT_EQ(PlanCoder::make(c.formula, EvaluatorKind::Fast).codes(c.key, count),
                formulaToCodes(c.formula, c.key, count))
                << c.formula << " / " << c.key;
        }
    }
}

// Texts of any shape: the fast evaluator either refuses them or agrees with the literal one.
TEST(FastFormula, WildTextsAgreeOrFallBack)
{
    std::mt19937_64 rng(5);
    const std::string alphabet = "0123456789012345678901234567890123456789+-*/+-*/ABCDEabcde().,!$=<>\"x %\\";
    for (int i = 0; i < 60000; ++i) {
        std::string formula;
        const std::size_t n = 1 + rng() % 14;
        for (std::size_t k = 0; k < n; ++k)
            formula += alphabet[rng() % alphabet.size()];
        FormulaEvaluator ev;
        std::string substituted = codesteps::substituteLetters(formula, "31415");
        ASSERT_EQ(evaluateText(substituted, EvaluatorKind::Fast), ev.evaluate(substituted)) << substituted;
        const std::string draw = randomDraw(rng);
        ASSERT_EQ(PlanCoder::make(formula, EvaluatorKind::Fast).codes(draw, 5), formulaToCodes(formula, draw, 5))
            << formula << " / " << draw;
    }
}

// One prepared formula serves several workers at once.
TEST(PlanCoder, SharedAcrossThreads)
{
    std::mt19937_64 rng(13);
    std::vector<PlanCoder> coders;
    std::vector<std::string> draws;
    for (int i = 0; i < 50; ++i)
        coders.push_back(PlanCoder::make(generateFormula(rng), EvaluatorKind::Fast));
    for (int i = 0; i < 200; ++i)
        draws.push_back(randomDraw(rng));
    auto run = [&] {
        std::string all, out;
        for (const auto &coder : coders) {
            for (const auto &draw : draws) {
                coder.codes(draw, 5, out);
                all += out;
            }
        }
        return all;
    };
    const std::string expected = run();
    std::vector<std::string> results(4);
    std::vector<std::thread> workers;
    for (auto &r : results)
        workers.emplace_back([&r, &run] { r = run(); });
    for (auto &w : workers)
        w.join();
    for (const auto &r : results)
        EXPECT_EQ(r, expected);
}
