/*
 * Turns cell texts into numeric keys and sorts row indices by them, so the result list can be
 * ordered by any column.
 */
#include "search/resultsort.h"

#include "text/number.h"

#include <algorithm>
#include <cmath>

namespace ql::engine::search {

double sortKey(std::string_view cell)
{
    const double scaled = text::textToNumber(cell) * 10000.0;
    // Infinite and NaN products are returned as they are, without the text round trip.
    if (!std::isfinite(scaled))
        return scaled;
    return std::trunc(text::textToNumber(text::format13(scaled)));
}

int compareSortKeys(double a, double b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

const std::string &cellText(const SearchRow &row, int column)
{
    // A static empty string, so the reference returned for an unknown column stays valid.
    static const std::string none;
    switch (column) {
    case 0:
        return row.formula;
    case 1:
        return row.rateText;
    case 2:
        return row.planText;
    case 3:
        return row.openedText;
    case 4:
        return row.earlierRateText;
    case 5:
        return row.tailText;
    default:
        return none;
    }
}

std::vector<std::size_t> sortOrder(
    std::size_t count, const std::function<std::string_view(std::size_t)> &cell, bool ascending)
{
    // Each key is worked out once per row, so `cell` is called `count` times rather than on every
    // comparison.
    std::vector<std::pair<double, std::size_t>> keys;
    keys.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        keys.emplace_back(sortKey(cell(i)), i);
    std::stable_sort(keys.begin(), keys.end(), [ascending](const auto &a, const auto &b) {
        const int order = compareSortKeys(a.first, b.first);
        // Descending uses `order > 0` instead of negating the ascending test, so equal keys keep
        // their row order in both directions.
        return ascending ? order < 0 : order > 0;
    });
    std::vector<std::size_t> order;
    order.reserve(count);
    for (const auto &key : keys)
        order.push_back(key.second);
    return order;
}

} // namespace ql::engine::search
