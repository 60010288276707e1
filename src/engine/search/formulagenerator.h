#pragma once
// Random candidate formulas for the formula search.

#include "formula/formulaevaluator.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace ql::engine::search {

// The search's random generator: xoshiro256** (period 2^256 − 1, passes the usual statistical
// test batteries, a handful of instructions per number), its state filled from the seed by
// splitmix64 so that any seed, even 0 or consecutive ones, gives a well-mixed start.
class FormulaRng {
public:
    using result_type = std::uint64_t;

    explicit FormulaRng(std::uint64_t seed)
    {
        for (std::uint64_t &word : m_state) {
            seed += 0x9E3779B97F4A7C15ULL;
            std::uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
            word = z ^ (z >> 31);
        }
    }

    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return std::numeric_limits<result_type>::max(); }

    result_type operator()()
    {
        const std::uint64_t result = rotateLeft(m_state[1] * 5, 7) * 9;
        const std::uint64_t t = m_state[1] << 17;
        m_state[2] ^= m_state[0];
        m_state[3] ^= m_state[1];
        m_state[1] ^= m_state[2];
        m_state[0] ^= m_state[3];
        m_state[2] ^= t;
        m_state[3] = rotateLeft(m_state[3], 45);
        return result;
    }

private:
    static std::uint64_t rotateLeft(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t m_state[4];
};

namespace detail {

// Uniform in [0, n) without modulo bias, by the multiply-and-shift method: the high half of
// x × n is uniform once the rare low halves below 2^64 mod n are drawn again. A division only
// happens on that rare path, and the search draws some thirty of these per candidate.
template <typename Rng> [[gnu::always_inline]] inline std::uint64_t drawBelow(Rng &rng, std::uint64_t n)
{
    unsigned __int128 m = static_cast<unsigned __int128>(static_cast<std::uint64_t>(rng())) * n;
    auto low = static_cast<std::uint64_t>(m);
    if (low < n) {
        const std::uint64_t threshold = (0 - n) % n;
        while (low < threshold) {
            m = static_cast<unsigned __int128>(static_cast<std::uint64_t>(rng())) * n;
            low = static_cast<std::uint64_t>(m);
        }
    }
    return static_cast<std::uint64_t>(m >> 64);
}

inline constexpr std::string_view kSymbols = "1A2B3C4D5E67890";
inline constexpr std::string_view kOperators = "+-*/";

} // namespace detail

// A new random formula: G groups (G from 1 to 5), each K symbols (K from 2 to 5), one operator
// and M symbols (M from 2 to 5). Symbols are the 15 texts 1 A 2 B 3 C 4 D 5 E 6 7 8 9 0 and
// operators + - * /, each with equal chance; all ranges are closed and drawn uniformly.
// The first form writes into `out`, reusing its capacity.
// The caller seeds `rng` once (one generator per worker; any generator of 64-bit numbers, the
// search's is FormulaRng); the same seed gives the same formulas on every platform, since the
// draws do not depend on the standard library's distributions.
template <typename Rng> void generateFormula(Rng &rng, std::string &out)
{
    using detail::drawBelow;
    char formula[5 * 11]; // at most five groups of 5 + 1 + 5
    static_assert(sizeof formula <= ql::engine::formula::kMaxFormulaLength);
    std::size_t length = 0;
    auto appendSymbols = [&]() {
        const auto count = 2 + drawBelow(rng, 4);
        for (std::uint64_t k = 0; k < count; ++k)
            formula[length++] = detail::kSymbols[drawBelow(rng, detail::kSymbols.size())];
    };
    const auto groups = 1 + drawBelow(rng, 5);
    for (std::uint64_t g = 0; g < groups; ++g) {
        appendSymbols();
        formula[length++] = detail::kOperators[drawBelow(rng, detail::kOperators.size())];
        appendSymbols();
    }
    out.assign(formula, length);
}

template <typename Rng> std::string generateFormula(Rng &rng)
{
    std::string formula;
    generateFormula(rng, formula);
    return formula;
}

} // namespace ql::engine::search
