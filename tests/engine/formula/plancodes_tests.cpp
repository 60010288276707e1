#include "formula/evaluatorkind.h"
#include "formula/formulaevaluator.h"
#include "formula/plancoder.h"
#include "formula/planspan.h"

#include "text/gbk.h"

#include <gtest/gtest.h>

using namespace ql::engine::formula;

namespace {

// Every way of computing plan codes must agree with the worked examples.
void expectCodes(const std::string &formula, const std::string &draw, int count, const std::string &codes)
{
    EXPECT_EQ(formulaToCodes(formula, draw, count), codes) << formula << " / " << draw << " / " << count;
    for (auto kind : {EvaluatorKind::Literal, EvaluatorKind::Fast}) {
        const auto coder = PlanCoder::make(formula, kind);
        EXPECT_EQ(coder.codes(draw, count), codes) << formula << " / " << draw << " / " << count;
    }
}

} // namespace

TEST(PlanCodes, WorkedExamples)
{
    expectCodes("BC-26EE", "12345", 5, "35678");
    expectCodes("BC-26EE", "90817", 5, "34567");
    expectCodes("73531E89D8+41-43-97/7-80", "12345", 7, "1234578");
    expectCodes("ABCDE*ABCDE*ABCDE*A0", "12345", 5, "01469");
    expectCodes("A*A", "00000", 5, "05678");
    expectCodes("E/D", "12340", 3, "056");
    expectCodes("1+", "12345", 5, "56789");
    expectCodes("BC-26EE", "12345", 0, "");
    expectCodes("BC-26EE", "12345", -3, "");
    expectCodes("BC-26EE", "12345", 12, "0123456789");
    expectCodes("bc-26ee", "12345", 5, "35678"); // letters in either case
}

TEST(PlanCodes, WorkedExampleSteps)
{
    using namespace codesteps;
    FormulaEvaluator ev;
    EXPECT_EQ(substituteLetters("BC-26EE", "12345"), "23-2655");
    EXPECT_EQ(ev.evaluate("23-2655"), "-2632");
    EXPECT_EQ(distinctChars(cleanResult("-2632")), "263");
    EXPECT_EQ(substituteLetters("BC-26EE", "263"), "63-26");
    EXPECT_EQ(substituteLetters("73531E89D8+41-43-97/7-80", "7351824"), "7353188918+41-43-97/7-80");
    EXPECT_EQ(ev.evaluate("7353188918+41-43-97/7-80"), "7353188822.143");
    EXPECT_EQ(ev.evaluate("12345*12345*12345*10"), "1.881365963625e+13");
    EXPECT_EQ(cleanResult("1.881365963625e+13"), "188136596362513");
    EXPECT_EQ(ev.evaluate("18365*18365*18365*10"), "6.194022777125e+13");
    EXPECT_EQ(finishCodes("37", 5), "35678");
    EXPECT_EQ(finishCodes("/", 3), "056"); // a non-digit counts as 0
    EXPECT_EQ(finishCodes("a/", 4), "0056");
}

TEST(PlanCodes, OddDrawsAndFormulas)
{
    // A short draw makes the missing letters vanish; texts and failures still give codes.
    EXPECT_EQ(codesteps::substituteLetters("AbCDE", "12"), "12");
    EXPECT_EQ(codesteps::substituteLetters("A+B", ""), "+");
    // Letters are replaced in order, so a replacement byte that is itself a later letter is
    // replaced again; double-byte characters are never split.
    EXPECT_EQ(codesteps::substituteLetters("AB", "b9"), "99");
    const std::string wide = ql::engine::text::gbk("计A");
    EXPECT_EQ(codesteps::substituteLetters(wide, "7"), ql::engine::text::gbk("计7"));
    expectCodes("A+B", "1", 5, "56789"); // "1+" fails, then "+" comes back as written and is cleaned away
    expectCodes("A$\"x\"", "12345", 4, "0156"); // "1x" and then "1x" again: x counts as 0
}

TEST(PlanSpan, Examples)
{
    struct Case {
        const char *start, *periods, *startOut, *endOut;
    } cases[] = {
        {"119", "3", "119", "001"},
        {"5", "4", "005", "008"},
        {"121", "1", "001", "001"},
        {"120", "1", "120", "120"},
        {"120", "2", "120", "001"},
        {"46", "3", "046", "048"},
        {"240", "1", "120", "120"},
        {"001", "4", "001", "004"},
        {"99", "5", "099", "103"},
        // Plans of more than a day's draws end days later: the end wraps as often as it takes.
        {"040", "300", "040", "099"},
        {"001", "240", "001", "120"},
        {"001", "241", "001", "001"},
        {"100", "1000", "100", "019"},
    };
    for (const auto &c : cases) {
        PlanSpan span; // each caller owns its span
        span.startIssue = c.start;
        computePlanSpan(span, c.periods);
        EXPECT_EQ(span.startIssue, c.startOut) << c.start << "+" << c.periods;
        EXPECT_EQ(span.endIssue, c.endOut) << c.start << "+" << c.periods;
    }
}
