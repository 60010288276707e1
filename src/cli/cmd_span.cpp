// span: the plan span of START<TAB>PERIODS lines.

#include "command.h"
#include "evaluatoroption.h"

#include "formula/planspan.h"

namespace ql::cli {
namespace {

int runSpan(const std::vector<std::string> &argv)
{
    Args args(argv, {kEvaluatorOption});
    if (!args.positionals().empty())
        throw UsageError("span takes no arguments");
    evaluatorKind(args); // accepted like the other plan subcommands; the span needs no evaluator
    forEachInputLine([](const std::string &line, std::size_t lineNo) {
        const auto fields = splitTabs(line);
        if (fields.size() != 2)
            throw UsageError("line " + std::to_string(lineNo) + ": expected START<TAB>PERIODS, got "
                + std::to_string(fields.size()) + " field(s)");
        engine::formula::PlanSpan span;
        span.startIssue = fields[0];
        engine::formula::computePlanSpan(span, fields[1]);
        return span.startIssue + "\t" + span.endIssue;
    });
    return 0;
}

const Registrar reg {{"span",
    std::string("usage: qingluan-cli span [--evaluator literal|fast] < LINES\n"
                "Each line START<TAB>PERIODS (day sequence number and plan periods, e.g. 119<TAB>3)\n"
                "gives START<TAB>END: the first and last day sequence numbers the plan covers,\n"
                "wrapped past 120 and padded to three digits.\n")
        + kEvaluatorHelp,
    runSpan}};

} // namespace
} // namespace ql::cli
