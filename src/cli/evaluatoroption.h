#pragma once
// The --evaluator option shared by the subcommands that compute plans: "fast" (the default)
// uses the search's fast path wherever it applies, "literal" the step-by-step reference
// evaluator throughout. Both give the same results; the option exists to compare them.

#include "command.h"

#include "formula/evaluatorkind.h"

#include <string>

namespace ql::cli {

// Option name to list among an Args' value options.
inline const std::string kEvaluatorOption = "evaluator";

// One line for the subcommands' help texts.
inline constexpr const char *kEvaluatorHelp
    = "  --evaluator literal|fast   the step-by-step reference evaluator, or the fast path (default)\n";

// The evaluator the arguments ask for; any value but "literal" or "fast" is a UsageError.
engine::formula::EvaluatorKind evaluatorKind(const Args &args);

} // namespace ql::cli
