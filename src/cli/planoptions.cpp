/*
 * Checks plan options more strictly than the panels. --periods and --codes must be whole numbers
 * within their bounds and come back as decimal text, and --start must either resolve to a
 * different selector value or name an issue the table holds.
 */
#include "planoptions.h"

namespace ql::cli {
namespace {

std::optional<std::string> wholeWithin(const Args &args, const std::string &name, long long low, long long high)
{
    const auto text = args.option(name);
    if (!text)
        return std::nullopt;
    // The text is known to exist here; the number is written back with std::to_string, so the
    // result is the parsed value's decimal form, not the typed text.
    const long long value = args.whole(name, 0);
    if (value < low || value > high)
        throw UsageError("option --" + name + " needs a whole number from " + std::to_string(low) + " to "
            + std::to_string(high) + ", not " + quotedValue(*text));
    return std::to_string(value);
}

} // namespace

std::optional<std::string> periodsOption(const Args &args)
{
    return wholeWithin(args, "periods", 1, kMaxPeriods);
}

std::optional<std::string> codesOption(const Args &args)
{
    return wholeWithin(args, "codes", 1, kMaxCodes);
}

std::string startIssueOption(const Args &args, const engine::draws::DrawTable &table)
{
    const std::string typed = args.required("start");
    const std::string selector = toGbk(typed, "--start");
    const std::string start = table.resolveStartIssue(selector);
    // An empty start is the program's own refusal, which the run gives.
    if (start.empty() || start != selector || table.indexOfIssue(start) >= 0)
        return start;
    throw UsageError(
        "option --start needs an issue of the draw file or 最近20期 / 最近40期 / 最近100期, not " + quotedValue(typed));
}

} // namespace ql::cli
