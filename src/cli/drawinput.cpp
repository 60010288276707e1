#include "drawinput.h"

#include "draws/drawfile.h"

namespace ql::cli {

engine::draws::DrawTable loadDrawTable(const Args &args)
{
    auto lines = engine::draws::readDrawFile(args.required("draws"), engine::draws::DrawFileCheck::Strict);
    if (!lines)
        throw UsageError(lines.error());
    long long last = args.whole("last", -1);
    if (args.option("last") && last < 0)
        throw UsageError("option --last needs a count of 0 or more");
    std::size_t skip = 0;
    if (last >= 0 && static_cast<std::size_t>(last) < lines->size())
        skip = lines->size() - static_cast<std::size_t>(last);
    engine::draws::DrawTable table;
    for (std::size_t i = skip; i < lines->size(); ++i)
        table.addNewest((*lines)[i].first, (*lines)[i].second);
    return table;
}

} // namespace ql::cli
