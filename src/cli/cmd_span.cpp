// span: the plan span of START<TAB>PERIODS lines.

#include "command.h"
#include "evaluatoroption.h"

#include "formula/planspan.h"

namespace ql::cli {
namespace {

// The plan run hands the span the last three digits of an issue and a whole number of periods;
// anything else (signs, exponents, nan, huge counts) would only come out as a plausible-looking
// wrong span.
bool isDigits(std::string_view s, std::size_t maxLength)
{
    if (s.empty() || s.size() > maxLength)
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

constexpr std::size_t kMaxStartDigits = 3;
constexpr std::size_t kMaxPeriodsDigits = 6;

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
        const std::string where = "line " + std::to_string(lineNo) + ": ";
        if (!isDigits(fields[0], kMaxStartDigits))
            throw UsageError(
                where + "START is not a day sequence number of 1 to 3 digits: " + quotedValue(toUtf8(fields[0])));
        if (!isDigits(fields[1], kMaxPeriodsDigits) || fields[1].find_first_not_of('0') == std::string::npos)
            throw UsageError(
                where + "PERIODS is not a whole number from 1 to 999999: " + quotedValue(toUtf8(fields[1])));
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
                "wrapped past 120 and padded to three digits. START has 1 to 3 digits, PERIODS is a\n"
                "whole number from 1 to 999999.\n")
        + kEvaluatorHelp,
    runSpan}};

} // namespace
} // namespace ql::cli
