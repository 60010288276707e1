/*
 * Maps --evaluator to an EvaluatorKind: absent or "fast" gives Fast, "literal" gives Literal, any
 * other value is a UsageError quoting it.
 */
#include "evaluatoroption.h"

namespace ql::cli {

engine::formula::EvaluatorKind evaluatorKind(const Args &args)
{
    const auto value = args.option(kEvaluatorOption);
    if (!value || *value == "fast")
        return engine::formula::EvaluatorKind::Fast;
    if (*value == "literal")
        return engine::formula::EvaluatorKind::Literal;
    throw UsageError("option --evaluator needs literal or fast, not " + quotedValue(*value));
}

} // namespace ql::cli
