#include "search/formulagenerator.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using ql::engine::search::FormulaRng;
using ql::engine::search::generateFormula;

namespace {

// Operand lengths between the operators: the first and the last are one side of a group (2 to
// 5 symbols), the others two sides of neighbouring groups run together (4 to 10).
std::vector<int> operandLengths(const std::string &formula)
{
    std::vector<int> lengths {0};
    for (char c : formula) {
        if (c == '+' || c == '-' || c == '*' || c == '/')
            lengths.push_back(0);
        else
            ++lengths.back();
    }
    return lengths;
}

} // namespace

TEST(FormulaGenerator, ShapesAndEqualChances)
{
    FormulaRng rng(2024);
    const int n = 30000;
    std::map<char, int> symbols, operators;
    std::map<std::size_t, int> groups;
    int symbolCount = 0;
    for (int i = 0; i < n; ++i) {
        const std::string f = generateFormula(rng);
        const auto lengths = operandLengths(f);
        ASSERT_GE(lengths.size(), 2u) << f;
        ASSERT_LE(lengths.size(), 6u) << f;
        ++groups[lengths.size() - 1];
        for (std::size_t k = 0; k < lengths.size(); ++k) {
            const bool edge = k == 0 || k + 1 == lengths.size();
            EXPECT_GE(lengths[k], edge ? 2 : 4) << f;
            EXPECT_LE(lengths[k], edge ? 5 : 10) << f;
        }
        for (char c : f) {
            if (c == '+' || c == '-' || c == '*' || c == '/') {
                ++operators[c];
            } else {
                ++symbols[c];
                ++symbolCount;
            }
        }
    }
    // Each within 5 % of its expected share (many standard deviations at these counts).
    ASSERT_EQ(symbols.size(), 15u);
    for (const auto &[c, count] : symbols)
        EXPECT_NEAR(count, symbolCount / 15.0, symbolCount / 15.0 * 0.05) << c;
    int operatorCount = 0;
    for (const auto &[c, count] : operators)
        operatorCount += count;
    ASSERT_EQ(operators.size(), 4u);
    for (const auto &[c, count] : operators)
        EXPECT_NEAR(count, operatorCount / 4.0, operatorCount / 4.0 * 0.05) << c;
    for (std::size_t g = 1; g <= 5; ++g)
        EXPECT_NEAR(groups[g], n / 5.0, n / 5.0 * 0.05) << g;
}

TEST(FormulaGenerator, SeedsRepeatAndNeighbouringSeedsDiffer)
{
    FormulaRng a(7), b(7), c(8), zero(0);
    std::string fromA, fromB, fromC, fromZero;
    for (int i = 0; i < 20; ++i) {
        fromA += generateFormula(a) + ' ';
        fromB += generateFormula(b) + ' ';
        fromC += generateFormula(c) + ' ';
        fromZero += generateFormula(zero) + ' ';
    }
    EXPECT_EQ(fromA, fromB);
    EXPECT_NE(fromA, fromC);
    EXPECT_NE(fromZero, fromA);
    // No runs of identical formulas, the fault of a generator reseeded from a coarse clock.
    FormulaRng rng(1);
    std::string previous = generateFormula(rng);
    int repeats = 0;
    for (int i = 0; i < 5000; ++i) {
        std::string next = generateFormula(rng);
        repeats += next == previous;
        previous = std::move(next);
    }
    EXPECT_LT(repeats, 5);
}
