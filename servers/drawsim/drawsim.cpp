/*
 * Routes a request path to a document builder: answer() matches the feed's path constants in turn,
 * picks the lottery's Publisher, takes its draws as of m_clock() and hands them to documents.cpp
 * together with a content type. Publisher::newest gives draws oldest first, so the documents that
 * want newest first get them through reversed(). serveHttp wraps answer(): it refuses oversized
 * bodies and methods other than GET and HEAD before any routing, and puts "Cache-Control:
 * no-store" on every reply.
 */
#include "drawsim.h"

#include "documents.h"
#include "feed/sources.h"
#include "text/number.h"

#include <algorithm>
#include <cstdio>

namespace ql::drawsim {
namespace {

const char *const kHtml = "text/html; charset=GBK";
const char *const kXml = "text/xml; charset=GBK";
const char *const kText = "text/plain; charset=GBK";

// A missing parameter reads as an empty text, the same as one given empty.
std::string param(const Query &query, std::string_view name)
{
    auto it = query.find(std::string(name));
    return it == query.end() ? std::string() : it->second;
}

// A page path as the feed asks for it ("/cqssc/"), or without its closing "/".
bool isPage(std::string_view path, std::string_view page)
{
    // "/cqssc" matches the page "/cqssc/"; a page without a closing "/" must match exactly.
    return path == page || (page.ends_with('/') && path == page.substr(0, page.size() - 1));
}

// Takes its vector by value and returns the reversed copy, leaving the caller's vector alone.
std::vector<DrawLine> reversed(std::vector<DrawLine> v)
{
    std::reverse(v.begin(), v.end());
    return v;
}

Answer notFound()
{
    return {404, kText, "404 not found\r\n"};
}

} // namespace

// "30" gives 30; "abc", "0" or "-5" give kDefaultChartCount (361).
std::size_t chartCount(std::string_view spanText)
{
    const long long n = engine::text::textToWhole(spanText);
    return n > 0 ? static_cast<std::size_t>(n) : kDefaultChartCount;
}

DrawSim::DrawSim(Publisher chongqing, Publisher jiangxi, engine::text::Clock clock)
    : m_chongqing(std::move(chongqing))
    , m_jiangxi(std::move(jiangxi))
    , m_clock(std::move(clock))
{
}

// An unknown lottery id gives 404 rather than a page for either lottery.
Answer DrawSim::chart(const Query &query) const
{
    namespace feed = engine::feed;
    const std::string lot = param(query, feed::kChartLotteryParam);
    LotteryKind kind;
    if (lot == feed::chartLotteryId(LotteryKind::Chongqing))
        kind = LotteryKind::Chongqing;
    else if (lot == feed::chartLotteryId(LotteryKind::Jiangxi))
        kind = LotteryKind::Jiangxi;
    else
        return notFound();
    const Publisher &pub = publisher(kind);
    const auto now = m_clock();
    const std::string span = param(query, feed::kChartSpanParam);
    std::vector<DrawLine> rows;
    // In days the span counts issue dates: not a number or <= 0 gives 3, and it is capped at 366
    // while still a long long, so a huge span cannot overflow the cast to int.
    if (param(query, feed::kChartSpanTypeParam) == feed::kChartSpanInDays) {
        long long days = engine::text::textToWhole(span);
        if (days <= 0)
            days = kDefaultChartDays;
        rows = pub.newestDays(static_cast<int>(std::min<long long>(days, kMaxChartDays)), now);
    } else {
        // Otherwise the span counts draws through chartCount.
        rows = pub.newest(chartCount(span), now);
    }
    return {200, kHtml, chartPage(kind, rows)};
}

// The page, or (`state`) what the page polls to know when to reload.
Answer DrawSim::livePage(LotteryKind kind, bool state) const
{
    const Publisher &pub = publisher(kind);
    const auto now = m_clock();
    std::string next;
    // A next draw time exists only in live mode with a non-empty file; fixed mode publishes no
    // schedule.
    if (pub.mode() == Mode::Live && pub.fileSize() > 0)
        next = engine::text::formatDateTimeText(pub.nextDrawAfter(now));
    if (state) {
        // JSON is UTF-8: the next draw time in digits only.
        std::string when;
        // The same time is written again with snprintf so the JSON carries only ASCII digits,
        // dashes and colons.
        if (pub.mode() == Mode::Live && pub.fileSize() > 0) {
            const auto t = pub.nextDrawAfter(now);
            char text[32];
            std::snprintf(
                text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
            when = text;
        }
        // newest(1) holds at most one draw, so reversing leaves it as it is; liveState reads the
        // front.
        return {200, "application/json", liveState(reversed(pub.newest(1, now)), when)};
    }
    // The newest ten draws, reversed so the newest is at the front where livePage shows it as
    // balls.
    return {200, kHtml, drawsim::livePage(kind, reversed(pub.newest(kLivePageCount, now)), next)};
}

Answer DrawSim::answer(std::string_view path, const Query &query) const
{
    namespace feed = engine::feed;
    // Exact paths are tried first, then each lottery's video page and state path, then "/";
    // anything else is 404.
    if (path == feed::kChartPath)
        return chart(query);
    // The history file holds Chongqing draws only.
    if (path == feed::kHistoryFilePath)
        return {200, kXml, historyXml(LotteryKind::Chongqing, m_chongqing.newest(kHistoryFileCount, m_clock()))};
    // The first draw site gets the single newest Chongqing draw.
    if (path == feed::kSite1LatestPath)
        return {200, kXml, latestXml(LotteryKind::Chongqing, m_chongqing.newest(1, m_clock()))};
    if (path == feed::kSite2LatestPathChongqing)
        return {
            200, kXml, latestXml(LotteryKind::Chongqing, reversed(m_chongqing.newest(kLatestListCount, m_clock())))};
    if (path == feed::kSite2LatestPathJiangxi)
        return {200, kXml, latestXml(LotteryKind::Jiangxi, reversed(m_jiangxi.newest(kLatestListCount, m_clock())))};
    for (LotteryKind kind : {LotteryKind::Chongqing, LotteryKind::Jiangxi}) {
        if (isPage(path, kind == LotteryKind::Chongqing ? feed::kVideoPathChongqing : feed::kVideoPathJiangxi))
            return livePage(kind, false);
        if (path == liveStatePath(kind))
            return livePage(kind, true);
    }
    if (path == "/")
        return {200, kHtml, indexPage()};
    return notFound();
}

servers::HttpAnswer serveHttp(const DrawSim &sim, const servers::HttpRequest &request)
{
    Answer a;
    servers::HttpFields headers {{"Cache-Control", "no-store"}};
    // Body size is checked before the method, so a too-large POST gets 413, not 405.
    if (request.bodyTooLarge) {
        a = {413, kText, "413 request too large\r\n"};
    } else if (request.method != "GET" && request.method != "HEAD") {
        a = {405, kText, "405 method not allowed\r\n"};
        // A 405 answer names the methods taken, as HTTP asks.
        headers.emplace_back("Allow", "GET, HEAD");
    } else {
        // Query is a multimap, so repeated parameters from the request are all kept.
        a = sim.answer(request.path, Query(request.query.begin(), request.query.end()));
    }
    servers::HttpAnswer out;
    out.status = a.status;
    out.contentType = std::move(a.contentType);
    out.body = std::move(a.body);
    out.headers = std::move(headers);
    return out;
}

} // namespace ql::drawsim
