#include "drawsim.h"

#include "documents.h"
#include "text/number.h"

#include <algorithm>

namespace ql::drawsim {
namespace {

const char *const kHtml = "text/html; charset=GBK";
const char *const kXml = "text/xml; charset=GBK";

std::string param(const Query &query, const std::string &name)
{
    auto it = query.find(name);
    return it == query.end() ? std::string() : it->second;
}

std::vector<DrawLine> reversed(std::vector<DrawLine> v)
{
    std::reverse(v.begin(), v.end());
    return v;
}

Answer notFound()
{
    return {404, "text/plain; charset=GBK", "404 not found\r\n"};
}

} // namespace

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

Answer DrawSim::chart(const Query &query) const
{
    const std::string lot = param(query, "lotId");
    LotteryKind kind;
    if (lot == "255401")
        kind = LotteryKind::Chongqing;
    else if (lot == "258001")
        kind = LotteryKind::Jiangxi;
    else
        return notFound();
    const Publisher &pub = publisher(kind);
    const auto now = m_clock();
    std::vector<DrawLine> rows;
    if (param(query, "spanType") == "1") {
        long long days = engine::text::textToWhole(param(query, "span"));
        if (days <= 0)
            days = kDefaultChartDays;
        rows = pub.newestDays(static_cast<int>(std::min<long long>(days, kMaxChartDays)), now);
    } else {
        rows = pub.newest(chartCount(param(query, "span")), now);
    }
    return {200, kHtml, chartPage(kind, rows)};
}

Answer DrawSim::livePage(LotteryKind kind) const
{
    const Publisher &pub = publisher(kind);
    const auto now = m_clock();
    std::string next;
    if (pub.mode() == Mode::Live && pub.fileSize() > 0)
        next = engine::text::formatDateTimeText(pub.nextDrawAfter(now));
    return {200, kHtml, drawsim::livePage(kind, reversed(pub.newest(kLivePageCount, now)), next)};
}

Answer DrawSim::answer(std::string_view path, const Query &query) const
{
    if (path == "/zst/getchartdata")
        return chart(query);
    if (path == "/static/public/ssc/xml/historyopen.xml")
        return {200, kXml, historyXml(LotteryKind::Chongqing, m_chongqing.newest(kHistoryFileCount, m_clock()))};
    if (path == "/static/public/ssc/xml/newlyopen.xml")
        return {200, kXml, latestXml(LotteryKind::Chongqing, m_chongqing.newest(1, m_clock()))};
    if (path == "/static/ssc/newlyopenlist.xml")
        return {
            200, kXml, latestXml(LotteryKind::Chongqing, reversed(m_chongqing.newest(kLatestListCount, m_clock())))};
    if (path == "/static/jxssc/newlyopenlist.xml")
        return {200, kXml, latestXml(LotteryKind::Jiangxi, reversed(m_jiangxi.newest(kLatestListCount, m_clock())))};
    if (path == "/cqssc/" || path == "/cqssc")
        return livePage(LotteryKind::Chongqing);
    if (path == "/jxssc/" || path == "/jxssc")
        return livePage(LotteryKind::Jiangxi);
    if (path == "/")
        return {200, kHtml, indexPage()};
    return notFound();
}

} // namespace ql::drawsim
