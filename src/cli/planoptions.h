#pragma once
// The plan options the command line checks more strictly than the panels: the windows read
// whatever a user typed as the program always did, while a script that passes nonsense is told
// so (exit 2) instead of getting a plan from it.

#include "command.h"

#include "draws/drawtable.h"

#include <optional>
#include <string>

namespace ql::cli {

// Far beyond any plan a history can verify, and within what the span arithmetic keeps exact.
inline constexpr long long kMaxPeriods = 9999;
// A plan names at most the ten digits.
inline constexpr long long kMaxCodes = 10;

// The value of --periods (1 to kMaxPeriods) or --codes (1 to kMaxCodes) as a decimal text;
// nullopt when the option is not given.
std::optional<std::string> periodsOption(const Args &args);
std::optional<std::string> codesOption(const Args &args);

// --start converted as the start-issue selector converts it (GBK): 最近20期 / 最近40期 / 最近100期
// (empty when the table holds too few draws), an issue the table holds, or empty: the run refuses
// an empty start with the program's message.
std::string startIssueOption(const Args &args, const engine::draws::DrawTable &table);

} // namespace ql::cli
