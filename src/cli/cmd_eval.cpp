// eval: the evaluator's result text of each formula text on stdin (letters already replaced).

#include "command.h"
#include "evaluatoroption.h"

#include "formula/fastformula.h"

namespace ql::cli {
namespace {

// Evaluates each stdin line as a formula whose letters are already replaced, and prints the
// evaluator's result text. --evaluator chooses the evaluator kind. Each line's length is checked
// before evaluation, and the error names the line number.
int runEval(const std::vector<std::string> &argv)
{
    Args args(argv, {kEvaluatorOption});
    if (!args.positionals().empty())
        throw UsageError("eval takes no arguments");
    const auto kind = evaluatorKind(args);
    // lineNo is used only to name the line in the length error.
    forEachInputLine([kind](const std::string &line, std::size_t lineNo) {
        requireFormulaLength(line, "line " + std::to_string(lineNo));
        return engine::formula::evaluateText(line, kind);
    });
    return 0;
}

const Registrar reg {{"eval",
    std::string("usage: qingluan-cli eval [--evaluator literal|fast] < FORMULAS\n"
                "For each formula text on stdin (letters already replaced, e.g. 23-2655) prints the\n"
                "evaluator's result text; an expression with an error gives an empty line. Formulas\n"
                "longer than 16384 bytes are refused.\n")
        + kEvaluatorHelp,
    runEval}};

} // namespace
} // namespace ql::cli
