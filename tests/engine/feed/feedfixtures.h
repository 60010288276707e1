#pragma once
// Small source documents for the feed tests, built with the byte layout the readers rely on.

#include "text/gbk.h"

#include <string>
#include <utility>
#include <vector>

namespace feedfixtures {

using Row = std::pair<std::string, std::string>; // issue fragment, result

// A chart page whose header is exactly `headerBytes` long (GBK text, so bytes and characters
// differ), then one row per entry, each padded to `rowBytes`.
inline std::string chartPage(const std::vector<Row> &rows, std::size_t headerBytes = 200, std::size_t rowBytes = 220)
{
    std::string page = ql::engine::text::gbk("<html><title>重庆时时彩走势图</title><body><table>");
    page.resize(headerBytes, ' ');
    for (const auto &[fragment, result] : rows) {
        std::string row = "<tr><td class='bg_1' >" + fragment + "</td><td class='num'>" + result + "</td>";
        row.resize(std::max(rowBytes, row.size() + 5), ' ');
        row.replace(row.size() - 5, 5, "</tr>");
        page += row;
    }
    return page + "</table></body></html>";
}

// History file rows: expect="141029018" opencode="7,7,4,2,6".
inline std::string historyXml(const std::vector<Row> &rows)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<xml>\r\n";
    for (const auto &[issue9, commaResult] : rows)
        xml += "<row expect=\"" + issue9 + "\" opencode=\"" + commaResult + "\" opentime=\"x\"/>\r\n";
    return xml + "</xml>";
}

inline std::string latestXml(const std::string &issue11, const std::string &commaResult)
{
    return "<?xml version=\"1.0\" encoding=\"gb2312\"?><xml><row expect=\"" + issue11 + "\" opencode=\"" + commaResult
        + "\" opentime=\"2015-02-15 10:10:00\"/></xml>";
}

} // namespace feedfixtures
