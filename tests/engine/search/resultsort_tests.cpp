#include "searchfixture.h"

#include "search/resultsort.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ql::engine::search;

namespace {

// The rows in the order the list shows them after a header click.
void sortRows(std::vector<SearchRow> &rows, int column, bool ascending)
{
    const auto order = sortOrder(
        rows.size(), [&](std::size_t i) -> std::string_view { return cellText(rows[i], column); }, ascending);
    std::vector<SearchRow> sorted;
    for (std::size_t i : order)
        sorted.push_back(rows[i]);
    rows = std::move(sorted);
}

SearchRow row(const char *formula, const char *rate, const char *plan, const char *opened, const char *earlierRate = "",
    const char *tail = "")
{
    SearchRow r;
    r.formula = formula;
    r.rateText = rate;
    r.planText = plan;
    r.openedText = opened;
    r.earlierRateText = earlierRate;
    r.tailText = tail;
    return r;
}

TEST(SortResults, KeysToFourDecimals)
{
    EXPECT_EQ(sortKey("66.67"), 666700.0); // 666699.99999… reads back as 666700
    EXPECT_EQ(sortKey("50"), 500000.0);
    EXPECT_EQ(sortKey("0.00004"), 0.0);
    EXPECT_EQ(sortKey("12.34567"), 123456.0);
    EXPECT_EQ(sortKey(""), 0.0);
    EXPECT_EQ(sortKey("B7+1E9"), 0.0); // a formula that begins with a letter reads as 0
    // Beyond 32 bits: plans of six digits and more, formulas with a leading run of digits.
    EXPECT_EQ(sortKey("0123456789"), 1234567890000.0);
    EXPECT_LT(sortKey("123456"), sortKey("1234567"));
    EXPECT_LT(sortKey("99999*A"), sortKey("73531E89D8")); // 73531e89 as the number rule reads it
    EXPECT_TRUE(std::isinf(sortKey("1E400")));
}

TEST(SortResults, StableSortByColumnAndAlternatingDirection)
{
    std::vector<SearchRow> rows = {
        row("A1", "66.67", "0123456789", "3", "75", "12%"),
        row("B2", "100", "34567", "1", "", "0.35%"),
        row("C3", "66.67", "13567", "12", "80.5", "<0.0001%"),
        row("D4", "50", "9", "2", "62.5", "100%"),
    };
    SortDirection direction;
    auto formulas = [&] {
        std::string out;
        for (const auto &r : rows)
            out += r.formula;
        return out;
    };
    // First two clicks on 准确率: ascending, then descending; equal rates keep their order.
    sortRows(rows, 1, direction.click(1));
    EXPECT_EQ(formulas(), "D4A1C3B2");
    sortRows(rows, 1, direction.click(1));
    EXPECT_EQ(formulas(), "B2A1C3D4");
    // A third click on 已开 sorts it ascending, numerically.
    sortRows(rows, 3, direction.click(3));
    EXPECT_TRUE(direction.ascending());
    EXPECT_EQ(direction.column(), 3);
    EXPECT_EQ(formulas(), "B2D4A1C3");
    // The fourth click sorts descending; a plan of ten digits goes beyond 32 bits.
    sortRows(rows, 2, direction.click(2));
    EXPECT_EQ(formulas(), "A1B2C3D4");
    // The honest columns sort by their numbers too: an empty 此前准确率 and "<0.0001%" as 0.
    sortRows(rows, 4, direction.click(4));
    EXPECT_EQ(formulas(), "B2D4A1C3");
    sortRows(rows, 5, direction.click(5));
    EXPECT_EQ(formulas(), "D4A1B2C3");
}

} // namespace
