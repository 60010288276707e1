// codes: the plan codes of FORMULA<TAB>DRAW<TAB>COUNT lines.

#include "command.h"
#include "evaluatoroption.h"

#include "formula/plancoder.h"

#include <charconv>
#include <optional>

namespace ql::cli {
namespace {

// Reads FORMULA<TAB>DRAW<TAB>COUNT lines and prints each line's plan codes from a PlanCoder built
// with the evaluator kind that --evaluator selects. Each line passes these checks in order before
// any evaluation: exactly three fields, COUNT a whole number, DRAW not empty, then the formula
// length. The coder is reused while consecutive lines share a formula and is rebuilt when the
// formula changes.
int runCodes(const std::vector<std::string> &argv)
{
    Args args(argv, {kEvaluatorOption});
    if (!args.positionals().empty())
        throw UsageError("codes takes no arguments");
    const auto kind = evaluatorKind(args);
    // Batches often hold one formula over many draws: keep the last prepared formula.
    std::optional<engine::formula::PlanCoder> coder;
    forEachInputLine([&](const std::string &line, std::size_t lineNo) {
        const auto fields = splitTabs(line);
        const std::string where = "line " + std::to_string(lineNo);
        if (fields.size() != 3)
            throw UsageError(
                where + ": expected FORMULA<TAB>DRAW<TAB>COUNT, got " + std::to_string(fields.size()) + " field(s)");
        const std::string &countText = fields[2];
        int count = 0;
        // from_chars accepts a leading minus and stops at the first non-digit. So "5x", " 5" and
        // any value beyond int's range all fail here: the end must reach the string's end and ec
        // must be clear. "-3", however, passes.
        auto [end, ec] = std::from_chars(countText.data(), countText.data() + countText.size(), count);
        if (countText.empty() || ec != std::errc() || end != countText.data() + countText.size())
            throw UsageError(where + ": COUNT is not a whole number: " + quotedValue(toUtf8(countText)));
        // Without a draw there is nothing to compute from: the result would be the fill alone.
        if (fields[1].empty())
            throw UsageError(where + ": DRAW is empty");
        requireFormulaLength(fields[0], where);
        if (!coder || coder->formula() != fields[0])
            coder = engine::formula::PlanCoder::make(fields[0], kind);
        return coder->codes(fields[1], count);
    });
    return 0;
}

const Registrar reg {{"codes",
    std::string("usage: qingluan-cli codes [--evaluator literal|fast] < LINES\n"
                "Each line FORMULA<TAB>DRAW<TAB>COUNT (e.g. BC-26EE<TAB>12345<TAB>5) gives the plan\n"
                "codes: the formula evaluated on the draw's digits, then on its digit key, made into\n"
                "COUNT distinct digits in ascending order. Formulas longer than 16384 bytes are refused.\n")
        + kEvaluatorHelp,
    runCodes}};

} // namespace
} // namespace ql::cli
