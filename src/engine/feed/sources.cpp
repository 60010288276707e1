/*
 * Builds the address of each feed document by joining a base URL from Sources to a fixed path, and
 * for the chart service adds a query whose parameters depend on the lottery. Only the Chongqing
 * record count comes from the user, so it alone is percent-encoded.
 */
#include "feed/sources.h"

namespace ql::engine::feed {

using draws::LotteryKind;

namespace {

// These are the unreserved characters of URI syntax: letters, digits and "-._~" may stand in a
// query value unchanged.
bool isUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_' || c == '~';
}

// Works byte by byte, so each byte of a multibyte character gets its own escape; e.g. "30 &"
// becomes "30%20%26".
std::string encodeQueryValue(std::string_view value)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (char ch : value) {
        auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c)) {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

} // namespace

std::string joinUrl(std::string_view base, std::string_view path)
{
    while (!base.empty() && base.back() == '/')
        base.remove_suffix(1);
    std::string url(base);
    url += path;
    return url;
}

std::string_view chartLotteryId(LotteryKind kind)
{
    return kind == LotteryKind::Chongqing ? kChartLotteryIdChongqing : kChartLotteryIdJiangxi;
}

std::string chartUrl(LotteryKind kind, std::string_view recordCountText, const Sources &sources)
{
    std::string url = joinUrl(sources.chart, kChartPath);
    char separator = '?';
    // The first parameter opens the query with "?", and every later one is joined by "&".
    auto add = [&url, &separator](std::string_view name, std::string_view value) {
        url += separator;
        separator = '&';
        url += name;
        url += '=';
        url += value;
    };
    add(kChartLotteryParam, chartLotteryId(kind));
    add(kChartTypeParam, kChartTypeFiveDigits);
    if (kind == LotteryKind::Jiangxi) {
        add(kChartSpanTypeParam, kChartSpanInDays);
        add(kChartSpanParam, kChartSpanJiangxi);
        // The tail carries its own "&" and a "#" fragment, so it must come after all parameters.
        url += kChartTailJiangxi;
    } else {
        add(kChartSpanTypeParam, kChartSpanInDraws);
        add(kChartSpanParam, encodeQueryValue(recordCountText));
    }
    return url;
}

std::string historyFileUrl(const Sources &sources)
{
    return joinUrl(sources.site1History, kHistoryFilePath);
}

std::string latestDrawUrl(LotteryKind kind, CheckLine line, const Sources &sources)
{
    if (kind == LotteryKind::Jiangxi)
        return joinUrl(sources.site2, kSite2LatestPathJiangxi);
    if (line == CheckLine::Line2)
        return joinUrl(sources.site1Main, kSite1LatestPath);
    return joinUrl(sources.site2, kSite2LatestPathChongqing);
}

std::string videoPageUrl(LotteryKind kind, const Sources &sources)
{
    return joinUrl(sources.video, kind == LotteryKind::Chongqing ? kVideoPathChongqing : kVideoPathJiangxi);
}

} // namespace ql::engine::feed
