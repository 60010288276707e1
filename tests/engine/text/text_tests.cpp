/*
 * Checks the text helpers against fixed cases: GBK conversion and width folding, the rule that
 * reads a number from the front of a text, number formatting compared byte for byte with snprintf
 * and strtod, cutting and finding in texts, date stamps, the joined-value list, date-time text in
 * both directions with its arithmetic, and the escaping of text for display. Most inputs are
 * written as UTF-8 literals and passed through gbk() first, so the functions under test see GBK
 * bytes. Results are turned back with gbkToUtf8 where they are compared with UTF-8. The tests
 * share no state.
 */
#include "text/datetime.h"
#include "text/gbk.h"
#include "text/number.h"
#include "text/texts.h"
#include "text/unicode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

using namespace ql::engine::text;

TEST(Gbk, RoundTripsAndRefusesWhatGbkLacks)
{
    // The expected value is written as raw bytes, so this check does not itself go through the
    // converter it tests.
    EXPECT_EQ(gbk("⊕"), "\xA8\x92");
    // A round trip through GBK and back must give the same UTF-8, with full-width letters and
    // symbols mixed into the Chinese text.
    EXPECT_EQ(gbkToUtf8(gbk("青鸾计划通 ⊕ 对√ 错Ｘ")), "青鸾计划通 ⊕ 对√ 错Ｘ");
    // A character that has no GBK form makes the whole conversion give an empty optional, not a
    // partial text.
    EXPECT_FALSE(utf8ToGbk("emoji 😀").has_value());
    // Input that is not valid UTF-8 is refused the same way.
    EXPECT_FALSE(utf8ToGbk("\xFF\xFE").has_value()); // not UTF-8
    // Broken GBK shows as replacement characters instead of failing.
    EXPECT_EQ(gbkToUtf8("a\x81"), "a\xEF\xBF\xBD");
    // Each of the two Chinese characters takes two GBK bytes, so a 3-byte cut leaves a lone first
    // byte and the text no longer counts as whole.
    EXPECT_TRUE(isWholeGbk(gbk("计划")));
    EXPECT_FALSE(isWholeGbk(gbk("计划").substr(0, 3)));
}

TEST(Gbk, HalfWidth)
{
    // Full-width digits, plus sign, ideographic space, Latin letters and dollar sign all fold to
    // their ASCII forms.
    EXPECT_EQ(toHalfWidth(gbk("１２＋３　ＡＢ＄")), "12+3 AB$");
    EXPECT_EQ(toHalfWidth(gbk("4。5")), gbk("4。5")); // the full stop is the formula's own business
    // Chinese characters have no half-width form and pass through unchanged.
    EXPECT_EQ(toHalfWidth(gbk("青鸾")), gbk("青鸾"));
}

TEST(Number, TextToNumberRule)
{
    // Each case pairs a UTF-8 input with the number textToNumber must read from its GBK form. The
    // cases show the rule. It reads the longest numeric prefix and allows leading blanks and a
    // sign. A dangling exponent or point is ignored, so "1e" and "1." give 1. inf, nan and hex
    // prefixes give 0. Full-width digits and minus count, and a comma ends the number, so "1,5"
    // gives 1.
    struct Case {
        const char *utf8;
        double value;
    } cases[] = {
        {"", 0},
        {"abc", 0},
        {"12A", 12},
        {"1.5e3", 1500},
        {".5", 0.5},
        {"-.5x", -0.5},
        {"  +7", 7},
        {"\t-3.25", -3.25},
        {"1e", 1},
        {"1e+", 1},
        {"2E-2", 0.02},
        {"1.", 1},
        {".", 0},
        {"-", 0},
        {"inf", 0},
        {"nan", 0},
        {"0x10", 0},
        {"１２", 12},
        {"－５", -5},
        {"1,5", 1},
        {"361", 361},
        {"1e999", INFINITY},
        {"-1e999", -INFINITY},
        {"1e-999", 0},
    };
    // EXPECT_EQ on doubles is exact, so the infinities and the zero from underflow must come out
    // exactly. The input is printed on failure.
    for (const auto &c : cases)
        EXPECT_EQ(textToNumber(gbk(c.utf8)), c.value) << c.utf8;
    // "-0" keeps its sign bit, which an equality test cannot show because -0 == 0.
    EXPECT_TRUE(std::signbit(textToNumber("-0")));
    // This is 1e-401, far below the smallest subnormal, and it must underflow to zero rather than
    // fail.
    EXPECT_EQ(textToNumber("0." + std::string(400, '0') + "1"), 0.0);
    // 400 nines overflow to infinity instead of being cut short or refused.
    EXPECT_EQ(textToNumber(std::string(400, '9')), INFINITY);
    // textToWhole truncates toward zero, so -1.9 gives -1, not -2.
    EXPECT_EQ(textToWhole("-1.9"), -1);
    EXPECT_EQ(textToWhole("abc"), 0);
    // A value beyond the long long range is clamped to the maximum rather than wrapped.
    EXPECT_EQ(textToWhole("1e30"), std::numeric_limits<long long>::max());
}

// The fast conversions must give the bytes that printf/strtod give in the C locale.
TEST(Number, MatchesPrintfAndStrtod)
{
    // A fixed seed makes the 200000 random cases the same on every run, so a failure can be
    // reproduced.
    std::mt19937_64 rng(12345);
    std::uniform_real_distribution<double> mant(-10.0, 10.0);
    // Mantissas in [-10, 10) scaled by 10^-30 to 10^30 give values of many sizes and digit counts.
    std::uniform_int_distribution<int> expo(-30, 30);
    char ref[64];
    // check compares formatSignificant with %g at 6 and 13 significant digits. It then reads back
    // the 17-digit and 13-digit printf texts with halfWidthTextToNumber and requires the very
    // double strtod gives. An ASSERT inside the lambda returns only from the lambda, but the test
    // is still marked failed.
    auto check = [&](double v) {
        for (int prec : {6, 13}) {
            std::snprintf(ref, sizeof ref, "%.*g", prec, v);
            ASSERT_EQ(formatSignificant(v, prec), ref) << v;
        }
        // 17 significant digits tell any two doubles apart, so this read-back tests exact
        // rounding.
        std::snprintf(ref, sizeof ref, "%.17g", v);
        ASSERT_EQ(halfWidthTextToNumber(ref), std::strtod(ref, nullptr)) << ref;
        std::snprintf(ref, sizeof ref, "%.13g", v);
        ASSERT_EQ(halfWidthTextToNumber(ref), std::strtod(ref, nullptr)) << ref;
    };
    // These are hand-picked edges: signed zero, 9999999999999 (13 digits, still fixed form at
    // precision 13) and 99999999999995 (rounds up to 1e14, so exponent form), 1e-4 (fixed) against
    // 9.9999e-5 (exponent), the smallest subnormal and the largest double, and a float widened to
    // double whose stray digits show at 13 and 17 digits.
    for (double v : {0.0, -0.0, 1.0, -1.0, 0.1, 1e13, 9999999999999.0, 99999999999995.0, 1e-4, 9.9999e-5,
             0.9999999999999, 123456789012345678.0, 5e-324, 1.7976931348623157e308, 66.67f + 0.0})
        check(v);
    for (int i = 0; i < 200000; ++i) {
        double v = mant(rng) * std::pow(10.0, expo(rng));
        check(v);
        // Rounding the random value to a whole number gives more cases on the fixed-notation path
        // and ending in zeros.
        check(std::round(v));
    }
    // format13 keeps the sign of negative zero, as %g does.
    EXPECT_EQ(format13(-0.0), "-0");
    // 99999999 squared is 9999999800000001, which has 16 digits. At 13 significant digits it
    // rounds to 9.999999800000e+15, and dropping the trailing zeros gives 9.9999998e+15.
    EXPECT_EQ(format13(99999999.0 * 99999999.0), "9.9999998e+15");
    // The float is widened to double. At 6 digits its representation error does not show, so the
    // text stays 66.67.
    EXPECT_EQ(formatSignificant(static_cast<float>(66.67), 6), "66.67");
}

TEST(Texts, FindAndCut)
{
    // textBetween gives what lies after the n-th occurrence of the start mark, up to the next end
    // mark.
    EXPECT_EQ(textBetween("<td class='num'>12345</td>", "num'>", "<", 1), "12345");
    // A missing start mark, or a start mark with no end mark after it, gives an empty text rather
    // than the rest of the input.
    EXPECT_EQ(textBetween("abc", "x", "c", 1), "");
    EXPECT_EQ(textBetween("a[b", "[", "]", 1), "");
    // With n = 2 the second "[" is used, so "2" is returned, not "1".
    EXPECT_EQ(textBetween("[1][2]", "[", "]", 2), "2");
    // findFrom counts from 1. Searching "abcabc" from position 3 skips the first "bc" and finds
    // the second at 5. A start past the end gives 0 for not found.
    EXPECT_EQ(findFrom("abcabc", "bc", 3), 5u);
    EXPECT_EQ(findFrom("abc", "bc", 9), 0u);
    // midBytes also counts from 1. From byte 3, two bytes give "cd". A length past the end is cut
    // short, and a start past the end gives an empty text.
    EXPECT_EQ(midBytes("abcdef", 3, 2), "cd");
    EXPECT_EQ(midBytes("abcdef", 5, 9), "ef");
    EXPECT_EQ(midBytes("abc", 9, 1), "");
    // lastBytes keeps the last n bytes, or the whole text when it is shorter.
    EXPECT_EQ(lastBytes("20150101042", 3), "042");
    EXPECT_EQ(lastBytes("42", 3), "42");
    EXPECT_EQ(removeAll("1,2,3", ","), "123");
}

TEST(Texts, DateStamps)
{
    DateTime now {2015, 3, 7, 9, 5, 2};
    // With an empty first argument the stamp comes from now. Modes 1 to 4 give the year's first
    // day, the month's first day, the day and the time of day, and mode 0 gives date and time
    // together.
    EXPECT_EQ(formatDateStamp("", 1, now), "20150101");
    EXPECT_EQ(formatDateStamp("", 2, now), "20150301");
    EXPECT_EQ(formatDateStamp("", 3, now), "20150307");
    EXPECT_EQ(formatDateStamp("", 4, now), "090502");
    EXPECT_EQ(formatDateStamp("", 0, now), "20150307090502");
    // Here the given text supplies the stamp instead of now, and its missing seconds are written
    // as 00.
    EXPECT_EQ(formatDateStamp(gbk("2015年10月10日10时20分"), 9, now), "20151010102000");
}

TEST(Texts, Values)
{
    // The separator is taken from valueSeparator, so these cases do not depend on its bytes.
    const std::string s = valueSeparator();
    // joinValues ends every value with the separator, the empty one and the last one included.
    EXPECT_EQ(joinValues({"a", "", "b"}), "a" + s + s + "b" + s);
    // splitValues undoes the join: a final separator ends the last value and does not start an
    // empty one.
    EXPECT_EQ(splitValues("a" + s + s + "b" + s), (std::vector<std::string> {"a", "", "b"}));
    // A leading separator gives a leading empty value.
    EXPECT_EQ(splitValues(s + "a"), (std::vector<std::string> {"", "a"}));
    // An empty text gives no values at all, not one empty value.
    EXPECT_TRUE(splitValues("").empty());
    // A trail byte followed by a lead byte that together look like the separator is no split.
    std::string fake = "\xB0\xA8\x92\x40";
    // Only a match that starts on a character boundary counts, so this text stays one value.
    EXPECT_EQ(splitValues(fake).size(), 1u);
}

TEST(DateTimeText, FormatAndParse)
{
    // Each case is checked both ways: formatting the DateTime must give the text, and parsing the
    // text must give the DateTime back.
    struct Case {
        DateTime t;
        const char *text;
    } cases[] = {
        {{2015, 10, 10, 10, 20, 0}, "2015年10月10日10时20分"},
        {{2015, 10, 10, 0, 0, 0}, "2015年10月10日"},
        {{2015, 1, 2, 3, 0, 0}, "2015年1月2日3时"},
        {{2015, 1, 2, 0, 0, 5}, "2015年1月2日0时0分5秒"},
    };
    // The cases show that formatting drops trailing zero fields. Midnight gives no time at all, a
    // whole hour gives no minutes, and nonzero seconds bring in every field.
    for (const auto &c : cases) {
        EXPECT_EQ(gbkToUtf8(formatDateTimeText(c.t)), c.text);
        EXPECT_EQ(parseDateTimeText(gbk(c.text)), c.t);
    }
    // The 14-digit stamp form is read too.
    EXPECT_EQ(parseDateTimeText("20151010102000"), (DateTime {2015, 10, 10, 10, 20, 0}));
    // Each bad text breaks one rule: empty, not a date, a 13-digit stamp, month 13, 30 February, a
    // missing day, hour 25 or text after the seconds.
    for (const char *bad : {"", "abc", "2015101010200", "20151310102000", "2015年2月30日", "2015年10月",
             "2015年10月10日25时", "2015年10月10日10时20分5秒x"})
        EXPECT_FALSE(parseDateTimeText(gbk(bad)).has_value()) << bad;
}

// What operators and databases write: dashes or slashes, with or without the seconds or the
// time, fields of one digit.
TEST(DateTimeText, ReadsTheSeparatedForms)
{
    struct Case {
        const char *text;
        DateTime t;
    } cases[] = {
        {"2099-12-31 23:59:59", {2099, 12, 31, 23, 59, 59}},
        {"2099/12/31 23:59:59", {2099, 12, 31, 23, 59, 59}},
        {"2099-12-31 23:59", {2099, 12, 31, 23, 59, 0}},
        {"2099/12/31", {2099, 12, 31, 0, 0, 0}},
        {"2015-1-2 3:4:5", {2015, 1, 2, 3, 4, 5}},
        {"2015/1/2  3:04", {2015, 1, 2, 3, 4, 0}},
        {" 2016-02-29 00:00:00\r\n", {2016, 2, 29, 0, 0, 0}},
        {"2015年1月2日3时4分5秒", {2015, 1, 2, 3, 4, 5}},
    };
    // Leading and trailing blanks, CR LF included, and a doubled space before the time are
    // accepted. 2016 is a leap year, so 29 February reads.
    for (const auto &c : cases)
        EXPECT_EQ(parseDateTimeText(gbk(c.text)), c.t) << c.text;
    // Each bad text breaks one rule: mixed separators, an impossible month, day, hour or second,
    // an hour without minutes, a trailing colon, a two-digit year, trailing or doubled characters,
    // a three-digit month, a T before the time, a fourth time field or a leading minus.
    for (const char *bad : {"2015-10/10", "2015-13-01", "2015-02-30", "2015-10-10 24:00", "2015-10-10 10",
             "2015-10-10 10:20:", "2015-10-10 10:20:61", "15-10-10", "2015-10-10x", "2015--10-10", "2015-100-1",
             "2015-10-10T10:20", "2015-10-10 10:20:00:00", "-2015-10-10"})
        EXPECT_FALSE(parseDateTimeText(gbk(bad)).has_value()) << bad;
}

TEST(DateTimeText, Arithmetic)
{
    // 240 seconds from 23:56 on the year's last day carry through minute, hour, day, month and
    // year at once.
    EXPECT_EQ(addSeconds({2015, 12, 31, 23, 56, 0}, 240), (DateTime {2016, 1, 1, 0, 0, 0}));
    // Going back 20 s from 00:00:10 on 1 March 2016 lands on the leap day.
    EXPECT_EQ(addSeconds({2016, 3, 1, 0, 0, 10}, -20), (DateTime {2016, 2, 29, 23, 59, 50}));
    // The two times are one day plus 2 min 5 s apart, which is 86400 + 125 seconds.
    EXPECT_EQ(secondsBetween({2015, 1, 1, 0, 0, 0}, {2015, 1, 2, 0, 2, 5}), 86400 + 125);
    // A time just before 1970 must survive the round trip through toSeconds and fromSeconds.
    EXPECT_EQ(fromSeconds(toSeconds({1969, 12, 31, 23, 59, 59})), (DateTime {1969, 12, 31, 23, 59, 59}));
}

TEST(Printable, EscapesWhatIsNotShowableUtf8AndCutsLongTexts)
{
    // Each case pairs raw bytes with what printableText shows. Control bytes, C1 controls and
    // invalid, cut, overlong or surrogate UTF-8 become \xHH escapes in upper-case hex. Showable
    // UTF-8 passes unchanged, and a backslash text that only looks like an escape is left as it
    // is.
    struct Case {
        std::string raw;
        std::string shown;
    } cases[] = {
        {"青鸾 12345 ⊕", "青鸾 12345 ⊕"},
        {"a\nb\tc\r", "a\\x0Ab\\x09c\\x0D"},
        {std::string("\0\x7F", 2), "\\x00\\x7F"},
        {"\xC2\x85", "\\xC2\\x85"}, // C1 control NEL
        {"\xFF\xFEok", "\\xFF\\xFEok"},
        {"\xE9\x9D", "\\xE9\\x9D"}, // a cut sequence
        {"\xC0\xAF", "\\xC0\\xAF"}, // overlong "/"
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"}, // a surrogate
        {"\\x41", "\\x41"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(printableText(c.raw), c.shown) << c.raw;
    // A text over 60 bytes is cut to 60 and followed by its full length in bytes. Exactly 60 bytes
    // is kept whole.
    EXPECT_EQ(printableText(std::string(61, 'x')), std::string(60, 'x') + "…(61 bytes)");
    EXPECT_EQ(printableText(std::string(60, 'x')), std::string(60, 'x'));
    // A character that would straddle the cut is left out whole.
    EXPECT_EQ(printableText(std::string(59, 'x') + "青"), std::string(59, 'x') + "…(62 bytes)");
}
