// The feed's readers over arbitrary answers: they must end, stay inside the text, and only
// ever accept records whose issues rise.

#include "feed/parsers.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

using namespace ql::engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    std::vector<draws::DrawLine> records;
    feed::RecordListSink sink(records);
    feed::parseChartPage(text, sink);
    feed::parseHistoryXml(text, sink);
    const auto latest = feed::parseLatestDraw(text, true);
    const auto unchecked = feed::parseLatestDraw(text, false);
    if (latest.issue.size() > 11 || unchecked.issue.size() > 11 || unchecked.result.size() > 9)
        std::abort();
    if (!latest.empty() && latest.issue != unchecked.issue)
        std::abort();
    for (std::size_t i = 1; i < records.size(); ++i)
        if (!feed::issueIsNewer(records[i].first, records[i - 1].first))
            std::abort();
    return 0;
}
