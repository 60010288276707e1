#pragma once
// Hot/cold statistics: the recent-draw count typed or picked in 过滤数组合框 and how often
// each digit came out at each position over that many newest draws. Texts are GBK.

#include "draws/drawtable.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace ql::engine::analysis {

// The list of 过滤数组合框 ("不过滤", "20期", "50期", "100期", "所有记录") and its initial text.
const std::vector<std::string> &recentChoices();
inline constexpr std::string_view kRecentInitialText = "50";

// The recent-draw count N of the combo box text `gbkText` with `available` draws held: the
// whole number the text starts with (0 when none), "所有记录" all draws and "不过滤" none, at
// most the draws held. A negative number counts no draws, and says so: N is never below 0.
long long recentDrawCount(std::string_view gbkText, std::size_t available);

inline constexpr int kPositions = 5; // 万 千 百 十 个

// counts[d][p]: how many of the `n` newest draws have digit d at position p (0 = 万).
// Characters that are not digits, and results shorter than five, count for nothing.
using DigitCounts = std::array<std::array<int, kPositions>, 10>;
DigitCounts hotColdCounts(const draws::DrawTable &table, long long n);

// How far a count lies from the count a digit gets by chance over `n` draws (n / 10): -1 for
// never out, 0 for the expected count, 1 for twice that or more. 0 when nothing was counted.
double heat(int count, long long n);

} // namespace ql::engine::analysis
