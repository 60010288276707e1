#include "search/formulagenerator.h"

#include <cstdint>
#include <string_view>

namespace ql::engine::search {
namespace {

constexpr std::string_view kSymbols = "1A2B3C4D5E67890";
constexpr std::string_view kOperators = "+-*/";

// Uniform in [0, n) without modulo bias, by the multiply-and-shift method: the high half of
// x × n is uniform once the rare low halves below 2^64 mod n are drawn again. A division only
// happens on that rare path, and the search draws some thirty of these per candidate.
std::uint64_t drawBelow(std::mt19937_64 &rng, std::uint64_t n)
{
    unsigned __int128 m = static_cast<unsigned __int128>(rng()) * n;
    auto low = static_cast<std::uint64_t>(m);
    if (low < n) {
        const std::uint64_t threshold = (0 - n) % n;
        while (low < threshold) {
            m = static_cast<unsigned __int128>(rng()) * n;
            low = static_cast<std::uint64_t>(m);
        }
    }
    return static_cast<std::uint64_t>(m >> 64);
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
    formula.reserve(5 * 11);
    const int groups = drawBetween(rng, 1, 5);
    for (int g = 0; g < groups; ++g) {
        appendSymbols(formula, rng, drawBetween(rng, 2, 5));
        formula += kOperators[drawBelow(rng, kOperators.size())];
        appendSymbols(formula, rng, drawBetween(rng, 2, 5));
    }
    return formula;
}

} // namespace ql::engine::search
