#include "search/formulagenerator.h"

#include <cstdint>
#include <string_view>

namespace ql::engine::search {
namespace {

constexpr std::string_view kSymbols = "1A2B3C4D5E67890";
constexpr std::string_view kOperators = "+-*/";

// Uniform in [0, n) without modulo bias.
std::uint64_t drawBelow(std::mt19937_64 &rng, std::uint64_t n)
{
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % n;
    std::uint64_t v;
    do {
        v = rng();
    } while (v >= limit);
    return v % n;
}

int drawBetween(std::mt19937_64 &rng, int low, int high)
{
    return low + static_cast<int>(drawBelow(rng, static_cast<std::uint64_t>(high - low + 1)));
}

void appendSymbols(std::string &formula, std::mt19937_64 &rng, int count)
{
    for (int k = 0; k < count; ++k)
        formula += kSymbols[drawBelow(rng, kSymbols.size())];
}

} // namespace

std::string generateFormula(std::mt19937_64 &rng)
{
    std::string formula;
    const int groups = drawBetween(rng, 1, 5);
    for (int g = 0; g < groups; ++g) {
        appendSymbols(formula, rng, drawBetween(rng, 2, 5));
        formula += kOperators[drawBelow(rng, kOperators.size())];
        appendSymbols(formula, rng, drawBetween(rng, 2, 5));
    }
    return formula;
}

} // namespace ql::engine::search
