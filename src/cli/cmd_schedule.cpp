// schedule: the next expected draw time for each local time on stdin.

#include "command.h"
#include "lotteryoption.h"

#include "schedule/drawschedule.h"
#include "text/datetime.h"

namespace ql::cli {
namespace {

int runSchedule(const std::vector<std::string> &argv)
{
    Args args(argv, {"lottery"});
    if (!args.positionals().empty())
        throw UsageError("schedule takes no arguments besides --lottery");
    const auto kind = lotteryOption(args);
    forEachInputLine([kind](const std::string &line, std::size_t lineNo) -> std::string {
        if (line.empty())
            return std::string();
        auto now = engine::text::parseDateTimeText(line);
        if (!now)
            throw UsageError(
                "line " + std::to_string(lineNo) + ": not a local time YYYYMMDDhhmmss: " + quotedValue(toUtf8(line)));
        const auto next = engine::schedule::nextDrawTime(kind, *now);
        // The last day the reader accepts has no next draw within it; a time the program could
        // not read back is no answer.
        if (!engine::text::isValidDateTime(next))
            throw UsageError("line " + std::to_string(lineNo) + ": the next draw after " + quotedValue(toUtf8(line))
                + " falls after the last date-time the program can read (9999年12月31日23时59分59秒)");
        return engine::text::formatDateTimeText(next);
    });
    return 0;
}

const Registrar reg {{"schedule",
    "usage: qingluan-cli schedule --lottery cq|jx < TIMES\n"
    "For each local time on stdin (YYYYMMDDhhmmss, the date-time text form, or YYYY-MM-DD hh:mm:ss\n"
    "and YYYY/MM/DD hh:mm:ss, the time or its seconds optional) prints the next\n"
    "expected draw time of the lottery's schedule in the date-time text form, e.g.\n"
    "20151010102741 gives 2015年10月10日10时30分. An empty line gives an empty line.\n",
    runSchedule}};

} // namespace
} // namespace ql::cli
