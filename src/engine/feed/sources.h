#pragma once
// Where the draw history and the latest draws come from. Each outside site is one base URL
// (scheme, host and port, e.g. "http://127.0.0.1:18631"), read from the program's own
// settings; the paths and queries below are fixed by the sites' document formats.

#include "draws/lotterykind.h"

#include <string>
#include <string_view>

namespace ql::engine::feed {

struct Sources {
    std::string chart; // chart service: history pages of both lotteries
    std::string site1History; // first draw site, history host: the history file
    std::string site1Main; // first draw site, main host: its latest-draw file
    std::string site2; // second draw site: latest-draw files of both lotteries
    std::string video; // live-draw pages
};

// The chart service serves both lotteries from one path. Its query names the lottery by an id
// and says whether the span counts draws or issue dates.
inline constexpr std::string_view kChartPath = "/zst/getchartdata";
inline constexpr std::string_view kChartLotteryParam = "lotId";
inline constexpr std::string_view kChartLotteryIdChongqing = "255401";
inline constexpr std::string_view kChartLotteryIdJiangxi = "258001";
inline constexpr std::string_view kChartTypeParam = "chartType";
inline constexpr std::string_view kChartTypeFiveDigits = "x5";
inline constexpr std::string_view kChartSpanTypeParam = "spanType";
inline constexpr std::string_view kChartSpanInDraws = "0";
inline constexpr std::string_view kChartSpanInDays = "1";
inline constexpr std::string_view kChartSpanParam = "span";
// Jiangxi's page is always asked for its last three issue dates, with the page's own
// cache-busting tail.
inline constexpr std::string_view kChartSpanJiangxi = "3";
inline constexpr std::string_view kChartTailJiangxi = "&r=0.0871337087572796#roll_132";

// Paths of the other documents.
inline constexpr std::string_view kHistoryFilePath = "/static/public/ssc/xml/historyopen.xml";
inline constexpr std::string_view kSite1LatestPath = "/static/public/ssc/xml/newlyopen.xml";
inline constexpr std::string_view kSite2LatestPathChongqing = "/static/ssc/newlyopenlist.xml";
inline constexpr std::string_view kSite2LatestPathJiangxi = "/static/jxssc/newlyopenlist.xml";
inline constexpr std::string_view kVideoPathChongqing = "/cqssc/";
inline constexpr std::string_view kVideoPathJiangxi = "/jxssc/";

// Base URL + path. Trailing "/" of the base are dropped so that the path's own "/" is the
// only one.
std::string joinUrl(std::string_view base, std::string_view path);

// The chart service's id of a lottery.
std::string_view chartLotteryId(draws::LotteryKind kind);

// The chart page of a lottery. The Chongqing query ends with the record count text as the
// user typed it: letters and digits go out unchanged; bytes that would change the URL's
// structure ("&", "#", blanks, non-ASCII) are percent-encoded so the text stays one value.
std::string chartUrl(draws::LotteryKind kind, std::string_view recordCountText, const Sources &sources);
std::string historyFileUrl(const Sources &sources);

// The two latest-draw lines of Chongqing: line 1 is the second draw site's list, line 2 the
// first draw site's file. Jiangxi has one line only and ignores the choice.
enum class CheckLine { Line1, Line2 };
std::string latestDrawUrl(draws::LotteryKind kind, CheckLine line, const Sources &sources);

std::string videoPageUrl(draws::LotteryKind kind, const Sources &sources);

} // namespace ql::engine::feed
