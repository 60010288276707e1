#pragma once
// Random candidate formulas for the formula search.

#include <random>
#include <string>

namespace ql::engine::search {

// A new random formula: G groups (G from 1 to 5), each K symbols (K from 2 to 5), one operator
// and M symbols (M from 2 to 5). Symbols are the 15 texts 1 A 2 B 3 C 4 D 5 E 6 7 8 9 0 and
// operators + - * /, each with equal chance; all ranges are closed and drawn uniformly.
// The caller seeds `rng` once (one generator per worker); the same seed gives the same
// formulas on every platform, since the draws do not depend on the standard library's
// distributions.
std::string generateFormula(std::mt19937_64 &rng);

} // namespace ql::engine::search
