// Formulas compiled whole against the literal evaluator: the same bytes for every shape,
// every choice of replacements and every draw.

#include "formula/evaluatorkind.h"
#include "formula/formulaevaluator.h"
#include "formula/formulaprogram.h"
#include "formula/plancoder.h"

#include "text/number.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace ql::engine::formula;

namespace {

std::string literalText(std::string_view formula, std::string_view replacements)
{
    FormulaEvaluator ev;
    return ev.evaluate(codesteps::substituteLetters(formula, replacements));
}

std::optional<std::string> programText(std::string_view formula, std::string_view replacements)
{
    const auto program = FormulaProgram::compile(formula, replacements);
    if (!program)
        return std::nullopt;
    Slots slots {};
    for (std::size_t i = 0; i < replacements.size() && i < 5; ++i) {
        const char c = replacements[i];
        slots[i] = static_cast<std::int8_t>(c >= '0' && c <= '9' ? c - '0' : 0);
    }
    ProgramResult r;
    program->evaluate(slots, r);
    return r.isNumber ? ql::engine::text::format13(r.number) : r.text;
}

std::string repeat(std::string_view s, std::size_t n)
{
    std::string out;
    for (std::size_t k = 0; k < n; ++k)
        out += s;
    return out;
}

} // namespace

TEST(FormulaProgram, RandomTextsEvaluateLikeTheLiteralEvaluator)
{
    // Pieces that make every kind of token: brackets of all forms, every operator, texts in
    // quotes, names and functions (whose names hold letters too), full-width and GBK bytes,
    // long digit runs, and results that are texts.
    const char *const pieces[] = {"(", ")", "-", "+", "*", "/", "\\", "%", "$", "!", "==", "<", ">=", "?=", "&&", "||",
        ",", ".", "=", "A", "B", "C", "D", "E", "a", "1", "2", "0", "12", "3.5", "\"x\"", "\"A1\"", "F(", "GB", "[",
        "}", " ", "1e3", "AB", "0.1", "!-", "<=", "!=", "\xA3\xC1", "\xA1\xA1", "\xA1\xB0", "\xA3\xB1", "\x81", "\t",
        "A.B", "F(A,B)", ",,", "\"", "1e-9", "D/0", "CCCCCCCCCCCCCCCCCCCCCC"};
    const char odd[] = "xA(\"-.\xA3"
                       "b 1";
    std::mt19937_64 rng(41);
    for (int i = 0; i < 40000; ++i) {
        std::string formula;
        for (std::size_t n = 1 + rng() % (i % 4 == 0 ? 40 : 12); n > 0; --n)
            formula += pieces[rng() % std::size(pieces)];
        std::string replacements(rng() % 6, '0');
        for (char &c : replacements)
            c = static_cast<char>(i % 4 == 1 && rng() % 3 == 0 ? odd[rng() % (sizeof odd - 1)] : '0' + rng() % 10);
        const auto got = programText(formula, replacements);
        ASSERT_TRUE(got) << formula;
        ASSERT_EQ(*got, literalText(formula, replacements)) << formula << " / " << replacements;
        // And as a plan: its second pass replaces the letters by whatever the first result holds.
        std::string draw(5, '0');
        for (char &c : draw)
            c = static_cast<char>('0' + rng() % 10);
        ASSERT_EQ(PlanCoder::make(formula, EvaluatorKind::Fast).codes(draw, 5), formulaToCodes(formula, draw, 5))
            << formula << " / " << draw;
    }
}

TEST(PlanCoder, KeysThatAreNoDigitsGiveTheLiteralCodes)
{
    const char *const formulas[] = {
        "\"xy\"$A+B*C",
        "\"A\"$B+C", // the key puts a letter in for A, which the next pass replaces again
        "A$\"cab\"$D", // letters in the key after a digit
        // The key puts a double-byte lead in for B, which pairs with the lead after it, and
        // frees the E that was hidden in a pair: E counts as read although the formula shows
        // none.
        "\"B\xEF\xBC\x88"
        "ED!=3.5",
    };
    std::mt19937_64 rng(2);
    for (const char *formula : formulas) {
        const PlanCoder coder = PlanCoder::make(formula, EvaluatorKind::Fast);
        std::vector<std::string> draws = {"00136"};
        for (int k = 0; k < 40; ++k) {
            std::string d(5, '0');
            for (char &c : d)
                c = static_cast<char>('0' + rng() % 10);
            draws.push_back(d);
        }
        for (const auto &draw : draws)
            ASSERT_EQ(coder.codes(draw, 5), formulaToCodes(formula, draw, 5)) << formula << " / " << draw;
    }
}

TEST(FormulaProgram, ResultsThatAreNotFiniteKeepTheirText)
{
    // 400 nines joined as a text read as infinity; times 0 that is not a number.
    const std::string formula = "(" + repeat("9$", 400) + "9)*A";
    for (const char *replacements : {"0", "1", "5"}) {
        const std::string expected = literalText(formula, replacements);
        EXPECT_TRUE(expected == "inf" || expected == "-nan" || expected == "nan") << expected;
        EXPECT_EQ(programText(formula, replacements), expected) << replacements;
    }
}

TEST(FormulaProgram, RefusesOnlyNulBytes)
{
    EXPECT_FALSE(FormulaProgram::compile(std::string("A+\0B", 4), "12"));
    EXPECT_FALSE(FormulaProgram::compile("A+B", std::string("1\0", 2)));
    EXPECT_TRUE(FormulaProgram::compile("", ""));
}

TEST(PlanCoder, LongFormulasOfEveryShapeGiveTheLiteralCodes)
{
    const std::size_t depth = 700;
    const std::string shapes[] = {
        repeat("(", 3000),
        repeat("(", depth) + "A" + repeat("+B)", depth),
        repeat("(", depth) + "A" + repeat("-)", depth),
        repeat("(", depth) + repeat(".", depth) + "A" + repeat(")", depth),
        "A" + repeat("+B*C-D/E-A", 300),
        // A text joined to the result: the second pass's letters get bytes that are no digits.
        "\"xy\"$A" + repeat("+B*C-D/E-A", 300),
        repeat("F(A,", 200) + "B" + repeat(")*C", 200),
        // Runs of minus signs, alone and after a value.
        repeat("-", 3001) + "A",
        "B" + repeat("-", 3000) + "C",
        // Joins, flat and nested, whose texts are read whole, as numbers and as texts.
        repeat("A$1$B$2$C$3$D$4$E$5$", 150),
        repeat("(A$", 700),
        "(" + repeat("A$B$", 300) + "C)+D*(" + repeat("E$", 10) + "1)",
        "(" + repeat("A$B", 200) + ")==(" + repeat("A$B", 200) + ")$-(C$D)$(E$A?=E)",
    };
    std::mt19937_64 rng(5);
    for (const std::string &formula : shapes) {
        const PlanCoder coder = PlanCoder::make(formula, EvaluatorKind::Fast);
        for (int k = 0; k < 12; ++k) {
            std::string draw(5, '0');
            for (char &c : draw)
                c = static_cast<char>('0' + rng() % 10);
            ASSERT_EQ(coder.codes(draw, 5), formulaToCodes(formula, draw, 5)) << formula.substr(0, 40) << " / " << draw;
        }
    }
}

TEST(PlanCoder, CompiledFormulasSharedAcrossThreads)
{
    // Fresh coders, so that the threads race to compile the programs they first need.
    const char *const formulas[]
        = {"(A+B)*C-D/E", "\"x\"$(A+B)", "F(A,B)+C*(D-E)", "(A-B)*(C+D)%E", "A>B", "\"ab\"$C$D"};
    std::mt19937_64 rng(9);
    std::vector<std::string> draws;
    for (int i = 0; i < 300; ++i) {
        std::string d(5, '0');
        for (char &c : d)
            c = static_cast<char>('0' + rng() % 10);
        draws.push_back(d);
    }
    std::string expected;
    for (const char *f : formulas) {
        for (const auto &draw : draws)
            expected += formulaToCodes(f, draw, 5);
    }
    std::vector<PlanCoder> coders;
    for (const char *f : formulas)
        coders.push_back(PlanCoder::make(f, EvaluatorKind::Fast));
    std::vector<std::string> results(4);
    std::vector<std::thread> workers;
    for (auto &r : results) {
        workers.emplace_back([&r, &coders, &draws] {
            std::string out;
            for (const auto &coder : coders) {
                for (const auto &draw : draws) {
                    coder.codes(draw, 5, out);
                    r += out;
                }
            }
        });
    }
    for (auto &w : workers)
        w.join();
    for (const auto &r : results)
        EXPECT_EQ(r, expected);
}
