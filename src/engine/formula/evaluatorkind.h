#pragma once
// The choice between the two formula evaluators, on its own so that callers which only pass
// the choice along need not see either evaluator.

namespace ql::engine::formula {

// Which evaluator computes plans: the step-by-step reference or the fast path (which falls
// back to the reference wherever it does not apply). Both give the same results.
enum class EvaluatorKind { Literal, Fast };

} // namespace ql::engine::formula
