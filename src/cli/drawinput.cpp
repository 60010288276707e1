/*
 * Reads the --draws file strictly, keeps only its newest --last lines when asked, and adds them
 * oldest first to a DrawTable so the newest draw ends at index 0. A read failure, a negative
 * --last, or no draws under Some becomes a UsageError.
 */
#include "drawinput.h"

#include "draws/drawfile.h"

namespace ql::cli {

engine::draws::DrawTable loadDrawTable(const Args &args, DrawsNeeded needed)
{
    const std::string path = args.required("draws");
    auto lines = engine::draws::readDrawFile(path, engine::draws::DrawFileCheck::Strict);
    if (!lines)
        throw UsageError(lines.error());
    // A missing --last reads as -1 and keeps every line; a --last that is given but negative is
    // refused below.
    long long last = args.whole("last", -1);
    if (args.option("last") && last < 0)
        throw UsageError("option --last needs a count of 0 or more");
    std::size_t skip = 0;
    // Example: 100 lines with --last 30 skip the 70 oldest; a count at or above the line count
    // keeps all.
    if (last >= 0 && static_cast<std::size_t>(last) < lines->size())
        skip = lines->size() - static_cast<std::size_t>(last);
    engine::draws::DrawTable table;
    for (std::size_t i = skip; i < lines->size(); ++i)
        table.addNewest((*lines)[i].first, (*lines)[i].second);
    if (needed == DrawsNeeded::Some && table.drawCount() == 0)
        throw UsageError(path + ": holds no draws" + (lines->empty() ? "" : " after --last"));
    return table;
}

} // namespace ql::cli
