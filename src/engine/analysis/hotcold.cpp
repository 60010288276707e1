/*
 * Turns the hot/cold combo box text into a draw count, tallies each digit at each of the five
 * positions over that many newest draws, and scales a tally into a heat from -1 to 1 against the
 * chance count n / 10.
 */
#include "analysis/hotcold.h"

#include "text/gbk.h"
#include "text/number.h"

#include <algorithm>

namespace ql::engine::analysis {

const std::vector<std::string> &recentChoices()
{
    static const std::vector<std::string> choices {
        text::gbk("不过滤"), text::gbk("20期"), text::gbk("50期"), text::gbk("100期"), text::gbk("所有记录")};
    return choices;
}

long long recentDrawCount(std::string_view gbkText, std::size_t available)
{
    const std::string &none = recentChoices().front();
    const std::string &all = recentChoices().back();
    const auto held = static_cast<long long>(available);
    // The parsed leading number is overridden by the two special choices, then clamped to
    // 0..available, so "20期" with 12 draws held gives 12.
    long long n = text::textToWhole(gbkText);
    if (gbkText == all)
        n = held;
    else if (gbkText == none)
        n = 0;
    return std::clamp(n, 0LL, held);
}

DigitCounts hotColdCounts(const draws::DrawTable &table, long long n)
{
    DigitCounts counts {};
    // n beyond the draws held is cut to drawCount; a negative n leaves the loop empty.
    const long long last = std::min(n, static_cast<long long>(table.drawCount()));
    for (long long i = 0; i < last; ++i) {
        const std::string &result = table.resultAt(i);
        for (std::size_t p = 0; p < kPositions && p < result.size(); ++p) {
            const char c = result[p];
            if (c >= '0' && c <= '9')
                ++counts[static_cast<std::size_t>(c - '0')][p];
        }
    }
    return counts;
}

double heat(int count, long long n)
{
    if (n <= 0)
        return 0;
    const double expected = static_cast<double>(n) / 10;
    // Example: n = 50 expects 5; a count of 8 gives 0.6, a count of 0 gives -1, and 12 gives 1.4,
    // held at 1.
    return std::clamp((count - expected) / expected, -1.0, 1.0);
}

} // namespace ql::engine::analysis
