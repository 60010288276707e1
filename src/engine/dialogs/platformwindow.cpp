/*
 * Builds the query for the 平台 record and splits that record's first field into the platform
 * window's addresses and notice, giving nullopt when the answer has no rows or too few parts.
 */
#include "dialogs/platformwindow.h"

#include "gateway/remoteconfig.h"
#include "gateway/statements.h"
#include "text/gbk.h"

#include <vector>

namespace ql::engine::dialogs {

std::optional<PlatformPages> readPlatformPages(std::string_view field)
{
    std::vector<std::string_view> parts;
    // An empty field yields no parts. Otherwise k bars yield k+1 parts and empty parts are kept,
    // so "a|b||n" gives four.
    if (!field.empty()) {
        std::size_t from = 0;
        for (;;) {
            const std::size_t bar = field.find('|', from);
            parts.push_back(field.substr(from, bar == std::string_view::npos ? std::string_view::npos : bar - from));
            if (bar == std::string_view::npos)
                break;
            from = bar + 1;
        }
    }
    if (parts.size() < 4)
        return std::nullopt;
    // Part 2 is skipped, and parts after the fourth are ignored.
    return PlatformPages {std::string(parts[0]), std::string(parts[1]), std::string(parts[3])};
}

std::string platformStatement()
{
    return *gateway::statementText(gateway::Shape::ConfigInfoByVersion, {text::gbk(gateway::kPlatformRecord)});
}

std::optional<PlatformPages> readPlatformRecord(const gateway::QueryAnswer &answer)
{
    // No rows is treated like a field with too few parts.
    if (answer.rows.empty())
        return std::nullopt;
    return readPlatformPages(gateway::answerField(answer.rows, 1, 1));
}

} // namespace ql::engine::dialogs
