#pragma once
// The stand-in's request handling without sockets: a path and its decoded query in, a status,
// content type and GBK body out. The HTTP side (common/httpserver.h) only moves bytes.

#include "timetable.h"

#include "common/httpmessage.h"

#include <map>
#include <string>
#include <string_view>

namespace ql::drawsim {

struct Answer {
    int status = 200;
    std::string contentType;
    std::string body;
};

using Query = std::multimap<std::string, std::string>;

inline constexpr std::size_t kDefaultChartCount = 361; // a chart count that is not a number
inline constexpr int kDefaultChartDays = 3;
inline constexpr int kMaxChartDays = 366;
inline constexpr std::size_t kHistoryFileCount = 361;
inline constexpr std::size_t kLatestListCount = 5;
inline constexpr std::size_t kLivePageCount = 10;

class DrawSim {
public:
    DrawSim(Publisher chongqing, Publisher jiangxi, engine::text::Clock clock);

    // GET of `path` with the query parameters. Unknown paths give 404.
    Answer answer(std::string_view path, const Query &query) const;

    const Publisher &publisher(LotteryKind kind) const
    {
        return kind == LotteryKind::Chongqing ? m_chongqing : m_jiangxi;
    }

private:
    Answer chart(const Query &query) const;
    Answer livePage(LotteryKind kind, bool state) const;

    Publisher m_chongqing;
    Publisher m_jiangxi;
    engine::text::Clock m_clock;
};

// The chart page's count: the leading number of the span text; texts without one (and 0)
// give the default, so a count typed as letters still shows a page.
std::size_t chartCount(std::string_view spanText);

// The stand-in as the HTTP side calls it: GET (and HEAD) of any path; other methods get 405,
// a body too large 413.
servers::HttpAnswer serveHttp(const DrawSim &sim, const servers::HttpRequest &request);

} // namespace ql::drawsim
