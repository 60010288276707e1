// schedule: the next expected draw time for each local time on stdin.

#include "command.h"
#include "lotteryoption.h"

#include "schedule/drawschedule.h"
#include "schedule/timetable.h"
#include "text/datetime.h"

namespace ql::cli {
namespace {

// Takes each stdin line through forEachInputLine, which hands it over in GBK and turns the
// returned text back into UTF-8, and answers with the next draw time or, for a TIME<TAB>ISSUE
// line, the watcher's next check time; any bad line stops the run with a UsageError.
int runSchedule(const std::vector<std::string> &argv)
{
    Args args(argv, {"lottery"});
    if (!args.positionals().empty())
        throw UsageError("schedule takes no arguments besides --lottery");
    const auto kind = lotteryOption(args);
    // Only the lottery kind is captured, so each line is answered from its own text alone and
    // earlier lines never change later answers.
    forEachInputLine([kind](const std::string &line, std::size_t lineNo) -> std::string {
        // An empty line gets an empty output line, as forEachInputLine still appends the LF.
        if (line.empty())
            return std::string();
        // TIME, or TIME<TAB>NEWEST-ISSUE for the watcher's check after that draw.
        const auto tab = line.find('\t');
        // Splits at the first TAB only, so a second TAB stays inside the issue text and readIssue
        // must accept or refuse it; with no TAB the issue stays empty.
        const std::string time = line.substr(0, tab);
        const std::string newest = tab == std::string::npos ? std::string() : line.substr(tab + 1);
        auto now = engine::text::parseDateTimeText(time);
        if (!now)
            throw UsageError(
                "line " + std::to_string(lineNo) + ": not a local time YYYYMMDDhhmmss: " + quotedValue(toUtf8(time)));
        // The issue is checked only when a TAB was present, so "TIME<TAB>" hands an empty issue to
        // readIssue.
        if (tab != std::string::npos && !engine::schedule::readIssue(kind, newest))
            throw UsageError("line " + std::to_string(lineNo)
                + ": not an issue of the lottery (YYYYMMDDNNN): " + quotedValue(toUtf8(newest)));
        // Without a TAB `newest` is empty, and nextCheckTime gets the plain clock case.
        const auto next = engine::schedule::nextCheckTime(kind, *now, newest);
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
    "20151010102741 gives 2015年10月10日10时30分. Times without a draw are skipped: after the\n"
    "day's last draw comes the next draw day's first (Chongqing 01:55 then 10:00, Jiangxi 23:00\n"
    "then 09:10). An empty line gives an empty line.\n"
    "A line TIME<TAB>ISSUE gives the watcher's next check when ISSUE (YYYYMMDDNNN) is the newest\n"
    "draw held: the time of the draw after it, which has passed while that draw is due and late,\n"
    "or the next draw by the clock when the table is further behind.\n",
    runSchedule}};

} // namespace
} // namespace ql::cli
