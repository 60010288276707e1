#pragma once
// Honest figures of the formula search. Draws are uniform and independent, so every formula
// the search lists is one that chance favoured on a few draws; these figures say how much:
// the chance that plans of pure chance do as well (per row), how the formula did on the draws
// before those it was chosen on (per row), and how many rows pure chance alone would list
// (per search).

#include "plans/planstats.h"
#include "search/backtest.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace ql::engine::search {

// The chance that independent trials with these chances give at least `hits` successes:
// exact, by dynamic programming over the trials.
double tailProbability(const std::vector<double> &chances, int hits);

// The chance that the back-test's windows over `draws` draws, every draw verifying the plan of
// its window with `perDraw` independently, end with counts that `listable` (hits, misses)
// accepts. Gives up (with 0) once `abandon` is set.
double listingProbability(double perDraw, long long draws, long long periods,
    const std::function<bool(int, int)> &listable, const std::atomic<bool> *abandon = nullptr);

// π of a search: the chance that a candidate whose plans all hold the code count of digits,
// verified by chance alone, is listed over the snapshot's draws and periods by its limit.
// Candidates tested × π is how many rows luck alone would list. Costs of the order of
// draws² × periods, once per search.
double chanceListing(const SearchSnapshot &snapshot, const std::atomic<bool> *abandon = nullptr);

// The figures of one formula from its back-test `result` on the search's snapshot `window`
// (run to its end, not given up below the limit); `earlier` is the earlier window's snapshot
// (SearchSnapshot::takeEarlier), null when there is none.
HonestFigures honestFigures(const SearchSnapshot &window, const BackTestResult &result, const SearchSnapshot *earlier,
    const formula::PlanCoder &coder);
// The same with a back-tester of the earlier window that a search worker keeps for all its rows.
HonestFigures honestFiguresWith(const SearchSnapshot &window, const BackTestResult &result, const BackTester *earlier,
    const formula::PlanCoder &coder);

// The figures put into a row, with the texts of 此前准确率 and 偶然概率.
void setHonestFigures(SearchRow &row, const HonestFigures &figures);

// What a plan run shows of a row taken from the list.
plans::SearchFinding findingOf(const HonestFigures &figures);

} // namespace ql::engine::search
