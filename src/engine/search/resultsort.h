#pragma once
// Sorting the search's result list by a clicked column.

#include "search/backtest.h"

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace ql::engine::search {

// The key a cell sorts by: its text read as a number (the text→number rule) times 10000,
// written as text and read back as a whole number, so values order to four decimals and a
// product such as 66.67 × 10000 = 666699.99999… counts as 666700. The key is kept as a double
// rather than a 32-bit whole number, so keys of any size (plans of six digits and more,
// formulas that begin with a long run of digits or read as a huge exponent form) still sort
// by their value; a product beyond the double range sorts as ±infinity.
double sortKey(std::string_view gbkCell);

// −1, 0 or 1 as key a sorts before, with or after key b in ascending order.
int compareSortKeys(double a, double b);

// The text of column 0 (公式), 1 (准确率), 2 (下期计划), 3 (已开), 4 (此前准确率) or 5 (偶然概率);
// the empty text otherwise.
const std::string &cellText(const SearchRow &row, int column);

// The order of `count` rows sorted by the keys of their cells (`cell(i)` is row i's text),
// stable for equal keys: element k is the row that goes to place k.
std::vector<std::size_t> sortOrder(
    std::size_t count, const std::function<std::string_view(std::size_t)> &cell, bool ascending);

// The direction of the header clicks: it alternates with every click whatever the column,
// the first click after the program starts sorting ascending. Lives as long as the window.
class SortDirection {
public:
    // A click on the header of `column`: the direction of this sort (true = ascending).
    bool click(int column)
    {
        m_ascending = !m_ascending;
        m_column = column;
        return m_ascending;
    }
    // The column sorted last (−1 before any click) and its direction.
    int column() const { return m_column; }
    bool ascending() const { return m_ascending; }

private:
    bool m_ascending = false;
    int m_column = -1;
};

} // namespace ql::engine::search
