/*
 * Checks the draw simulator on its own, with no sockets. Its timetable must agree with the
 * program's draw schedule. A Publisher maps the lines of a draw file onto draws: in Live mode it
 * replays them along the schedule up to the injected clock, and in Fixed mode it hands out the
 * file as is. The document builders must parse back through the program's feed readers.
 * DrawSim::answer turns a path and query into status, content type and body. The clock is a
 * callable passed to DrawSim, so tests pin it or move it forward.
 */
#include "documents.h"
#include "drawsim.h"
#include "timetable.h"

#include "feed/parsers.h"
#include "schedule/drawschedule.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace ql;
using namespace ql::drawsim;
using engine::draws::DrawLine;
using engine::text::DateTime;

namespace {

// Files are read from $QL_DATA_DIR/draws, or from the relative data/draws when the variable is
// unset. A read error marks the test failed and returns an empty list, which the caller's ASSERT
// on emptiness then stops at.
std::vector<DrawLine> dataFile(const std::string &name)
{
    const char *d = std::getenv("QL_DATA_DIR");
    auto r = engine::draws::readDrawFile(std::string(d ? d : "data") + "/draws/" + name);
    EXPECT_TRUE(r) << r.error();
    return r ? *r : std::vector<DrawLine> {};
}

// Issue i ends in digit i % 10 after a fixed prefix, and its result is that digit five times: i =
// 12 gives an issue ending in 2 and the result "22222". Issues repeat every ten lines, so only
// results and order matter to the tests that use it.
std::vector<DrawLine> lines(int n, int first = 1)
{
    std::vector<DrawLine> v;
    for (int i = first; i < first + n; ++i)
        v.emplace_back("2014010100" + std::to_string(i % 10), std::string(5, static_cast<char>('0' + i % 10)));
    return v;
}

Query query(std::initializer_list<std::pair<const std::string, std::string>> q)
{
    return Query(q);
}

} // namespace

TEST(Timetable, AgreesWithTheProgramsSchedule)
{
    // Whatever the program computes a second before a scheduled draw is that draw's time.
    for (auto kind : {LotteryKind::Chongqing, LotteryKind::Jiangxi}) {
        const DateTime day {2015, 2, 10, 0, 0, 0};
        // For each draw number n, one second before draw n's time the program's nextDrawTime must
        // return exactly that time.
        for (int n = 1; n <= drawsPerDay(kind); ++n) {
            DateTime t = drawTime(kind, day, n);
            EXPECT_EQ(engine::schedule::nextDrawTime(kind, engine::text::addSeconds(t, -1)), t)
                << engine::draws::shortName(kind) << " " << n;
        }
    }
    // Chongqing's draw 120 falls at midnight that ends the day, so it carries the next day's date
    // at 00:00. Draw 24 is at 10:00, and Jiangxi's last draw, 84, is at 23:00.
    EXPECT_EQ(drawTime(LotteryKind::Chongqing, {2015, 2, 10}, 120), (DateTime {2015, 2, 11, 0, 0, 0}));
    EXPECT_EQ(drawTime(LotteryKind::Chongqing, {2015, 2, 10}, 24), (DateTime {2015, 2, 10, 10, 0, 0}));
    EXPECT_EQ(drawTime(LotteryKind::Jiangxi, {2015, 2, 10}, 84), (DateTime {2015, 2, 10, 23, 0, 0}));
    // The draw number is zero-padded to three digits after the day's digits.
    EXPECT_EQ(issueText({2015, 2, 10}, 7), "20150210007");
}

TEST(Publisher, LiveModeReplaysTheFileOnTodaysSchedule)
{
    const auto file = lines(250);
    Publisher live(LotteryKind::Chongqing, file, Mode::Live);
    const DateTime now {2015, 2, 10, 10, 25, 0};
    auto published = live.published(now);
    // Live mode publishes as many draws as the file has lines, counting back across earlier days
    // as far as needed.
    ASSERT_EQ(published.size(), file.size());
    // Newest: today's 026 (10:20); the one before 025; then yesterday's 120 (midnight) lies
    // 26 draws back.
    EXPECT_EQ(published.back().first, "20150210026");
    EXPECT_EQ(published[published.size() - 2].first, "20150210025");
    EXPECT_EQ(published[published.size() - 27].first, "20150209120");
    // Issues must rise strictly along the list, with the oldest first.
    for (std::size_t i = 1; i < published.size(); ++i) {
        ASSERT_LT(published[i - 1].first, published[i].first);
        // Successive draws take successive lines of the file.
        const std::size_t a = live.fileLineFor({2015, 2, 10}, 26),
                          b = (a + file.size() - (published.size() - 1 - i)) % file.size();
        EXPECT_EQ(published[i].second, file[b].second);
    }
    // A new draw time publishes the next line.
    auto later = live.published({2015, 2, 10, 10, 30, 0});
    EXPECT_EQ(later.back().first, "20150210027");
    EXPECT_EQ(later.back().second, file[(live.fileLineFor({2015, 2, 10}, 26) + 1) % file.size()].second);
    EXPECT_EQ(live.published({2015, 2, 10, 10, 29, 59}).back().first, "20150210026");
    EXPECT_EQ(live.nextDrawAfter(now), (DateTime {2015, 2, 10, 10, 30, 0}));
    // From 23:59 the next draw is the midnight draw at 00:00 of the next day.
    EXPECT_EQ(live.nextDrawAfter({2015, 2, 10, 23, 59, 0}), (DateTime {2015, 2, 11, 0, 0, 0}));

    Publisher jx(LotteryKind::Jiangxi, file, Mode::Live);
    // Jiangxi has no draw yet at 09:00, so the newest is the previous day's 84th.
    EXPECT_EQ(jx.published({2015, 2, 10, 9, 0, 0}).back().first, "20150209084");
    EXPECT_EQ(jx.newestDays(1, {2015, 2, 10, 9, 30, 0}).size(), 3u); // 09:10, 09:20, 09:30

    // Fixed mode ignores the clock: published() is the whole file, and newest(3) is its last three
    // lines.
    Publisher fixed(LotteryKind::Chongqing, file, Mode::Fixed);
    EXPECT_EQ(fixed.published(now), file);
    EXPECT_EQ(fixed.newest(3, now), std::vector<DrawLine>(file.end() - 3, file.end()));
    // An empty file publishes nothing at any time.
    EXPECT_TRUE(Publisher(LotteryKind::Chongqing, {}, Mode::Live).published(now).empty());
}

TEST(Documents, ParseBackThroughTheFeedReaders)
{
    const auto cq = dataFile("cqssc-history.txt");
    ASSERT_FALSE(cq.empty());
    {
        std::vector<DrawLine> got;
        engine::feed::RecordListSink sink(got);
        engine::feed::parseChartPage(chartPage(LotteryKind::Chongqing, cq), sink);
        EXPECT_EQ(got, cq);
    }
    {
        // The history XML is fed the newest 361 lines and must give them back in the same order.
        const std::vector<DrawLine> last(cq.end() - 361, cq.end());
        std::vector<DrawLine> got;
        engine::feed::RecordListSink sink(got);
        engine::feed::parseHistoryXml(historyXml(LotteryKind::Chongqing, last), sink);
        EXPECT_EQ(got, last);
    }
    // latestXml takes its lines newest first, so the parsed latest draw is the file's last line.
    // With no lines, Jiangxi's document parses to an empty draw.
    const std::vector<DrawLine> newestFirst {cq.rbegin(), cq.rbegin() + 5};
    auto latest = engine::feed::parseLatestDraw(latestXml(LotteryKind::Chongqing, newestFirst), true);
    EXPECT_EQ(latest.issue, cq.back().first);
    EXPECT_EQ(latest.result, cq.back().second);
    EXPECT_TRUE(engine::feed::parseLatestDraw(latestXml(LotteryKind::Jiangxi, {}), false).empty());

    EXPECT_EQ(chartIssueFragment("20141029018"), "141029-018");
    EXPECT_EQ(commaResult("77426"), "7,7,4,2,6");
    // The history XML carries each draw's scheduled time: draw 018 opens at 01:30.
    EXPECT_NE(historyXml(LotteryKind::Chongqing, {{"20141029018", "77426"}}).find("opentime=\"2014-10-29 01:30:00\""),
        std::string::npos);
}

TEST(DrawSim, AnswersEveryPathOfTheSourceTable)
{
    const auto cq = dataFile("cqssc-history.txt"), jx = dataFile("jxssc-history.txt");
    // Both publishers are Fixed and the clock is pinned, so each answer depends only on the files.
    DrawSim sim(
        Publisher(LotteryKind::Chongqing, cq, Mode::Fixed), Publisher(LotteryKind::Jiangxi, jx, Mode::Fixed), [] {
            return DateTime {2015, 2, 15, 12, 0, 0};
        });
    // Each chart request must answer 200. Its rows are parsed back through the program's chart
    // reader.
    auto chartCountOf = [&](const Query &q) {
        auto a = sim.answer("/zst/getchartdata", q);
        EXPECT_EQ(a.status, 200);
        std::vector<DrawLine> got;
        engine::feed::RecordListSink sink(got);
        engine::feed::parseChartPage(a.body, sink);
        return got;
    };
    auto cqChart = [&](const std::string &span) {
        return chartCountOf(query({{"lotId", "255401"}, {"chartType", "x5"}, {"spanType", "0"}, {"span", span}}));
    };
    EXPECT_EQ(cqChart("30").size(), 30u);
    EXPECT_EQ(cqChart("30").back(), cq.back());
    EXPECT_EQ(cqChart("9").size(), 9u);
    // A span that is not a number, zero or negative falls back to kDefaultChartCount rows. A span
    // too large for an integer gives every line of the file.
    EXPECT_EQ(cqChart("abc").size(), kDefaultChartCount);
    EXPECT_EQ(cqChart("0").size(), kDefaultChartCount);
    EXPECT_EQ(cqChart("-5").size(), kDefaultChartCount);
    EXPECT_EQ(cqChart("99999999999999999999999").size(), cq.size());
    // spanType 1 counts dates instead of draws: span 3 yields the rows of the three newest dates
    // the file holds. The extra r parameter is ignored.
    auto jxRows = chartCountOf(query({{"lotId", "258001"}, {"spanType", "1"}, {"span", "3"}, {"r", "0.08"}}));
    ASSERT_FALSE(jxRows.empty());
    EXPECT_EQ(jxRows.back(), jx.back());
    EXPECT_EQ(jxRows.front().first.substr(0, 8), "20150211"); // the three newest dates present: 0211, 0214, 0215
    // An unknown lotId answers 404 rather than an empty chart.
    EXPECT_EQ(sim.answer("/zst/getchartdata", query({{"lotId", "1"}})).status, 404);

    struct Path {
        const char *path;
        std::string issue;
    } latest[] = {{"/static/public/ssc/xml/newlyopen.xml", cq.back().first},
        {"/static/ssc/newlyopenlist.xml", cq.back().first}, {"/static/jxssc/newlyopenlist.xml", jx.back().first}};
    for (const auto &p : latest) {
        auto a = sim.answer(p.path, {});
        EXPECT_EQ(a.status, 200);
        EXPECT_EQ(a.contentType, "text/xml; charset=GBK");
        EXPECT_EQ(engine::feed::parseLatestDraw(a.body, true).issue, p.issue) << p.path;
    }
    auto history = sim.answer("/static/public/ssc/xml/historyopen.xml", {});
    std::vector<DrawLine> got;
    engine::feed::RecordListSink sink(got);
    engine::feed::parseHistoryXml(history.body, sink);
    // The history document always carries kHistoryFileCount rows, whatever the file length.
    EXPECT_EQ(got.size(), kHistoryFileCount);

    auto page = sim.answer("/cqssc/", {});
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find(cq.back().first), std::string::npos);
    EXPECT_EQ(sim.answer("/jxssc/", {}).status, 200);
    // The page answers with or without its trailing slash. The near misses below all answer 404:
    // an empty path, a doubled slash, an extra segment and a truncated name.
    EXPECT_EQ(sim.answer("/cqssc", {}).status, 200);
    for (const char *bad : {"", "/nope", "/static/ssc/", "/zst/getchartdata/x", "/static/ssc/newlyopenlist.xml/..",
             "/cqssc//", "/static/ssc/newlyopenlist.xm"})
        EXPECT_EQ(sim.answer(bad, {}).status, 404) << bad;

    // The index page links every document, and only documents the stand-in serves.
    const std::string index = sim.answer("/", {}).body;
    // Each href is unescaped from &amp;, loses any #fragment, and has its query split at '?' into
    // pairs. A pair without '=' gets an empty value.
    std::size_t links = 0;
    for (std::size_t at = index.find("href=\""); at != std::string::npos; at = index.find("href=\"", at + 1)) {
        const std::size_t begin = at + 6;
        std::string href = index.substr(begin, index.find('"', begin) - begin);
        for (std::size_t amp; (amp = href.find("&amp;")) != std::string::npos;)
            href.replace(amp, 5, "&");
        href = href.substr(0, href.find('#'));
        const std::size_t mark = href.find('?');
        Query q;
        // When there is no '?', mark is npos and the loop never runs. substr(0, npos) then keeps
        // the whole href as the path.
        for (std::size_t from = mark; from != std::string::npos;) {
            const std::size_t end = href.find('&', from + 1);
            const std::string pair = href.substr(from + 1, end == std::string::npos ? end : end - from - 1);
            const std::size_t eq = pair.find('=');
            q.emplace(pair.substr(0, eq), eq == std::string::npos ? "" : pair.substr(eq + 1));
            from = end;
        }
        EXPECT_EQ(sim.answer(href.substr(0, mark), q).status, 200) << href;
        ++links;
    }
    // Exactly eight links, so a document added to or dropped from the index shows up here.
    EXPECT_EQ(links, 8u);
}

TEST(DrawSim, LivePageFollowsTheNewestDrawThroughItsState)
{
    // The clock is shared through a pointer the lambda copies, so the test can move time while the
    // simulator holds the callable.
    auto now = std::make_shared<DateTime>(DateTime {2015, 2, 10, 10, 25, 0});
    // The Jiangxi publisher is default-constructed with no file. This is the lottery checked last
    // for empty state texts.
    DrawSim sim(Publisher(LotteryKind::Chongqing, lines(250), Mode::Live), Publisher(), [now] { return *now; });
    auto page = sim.answer("/cqssc/", {});
    // The page knows the draw it shows and where to ask for a newer one.
    EXPECT_NE(page.body.find("var shown='20150210026'"), std::string::npos);
    EXPECT_NE(page.body.find("'/cqssc/latest.json'"), std::string::npos);
    auto state = sim.answer("/cqssc/latest.json", {});
    EXPECT_EQ(state.status, 200);
    EXPECT_EQ(state.contentType, "application/json");
    EXPECT_NE(state.body.find("\"issue\":\"20150210026\""), std::string::npos) << state.body;
    // "next" names the coming draw time, 10:30, which the page uses to know when to ask again.
    EXPECT_NE(state.body.find("\"next\":\"2015-02-10 10:30:00\""), std::string::npos) << state.body;

    // At the next draw time the state names the new draw: the page reloads on it.
    *now = DateTime {2015, 2, 10, 10, 30, 0};
    EXPECT_NE(sim.answer("/cqssc/latest.json", {}).body.find("\"issue\":\"20150210027\""), std::string::npos);
    EXPECT_NE(sim.answer("/cqssc/", {}).body.find("var shown='20150210027'"), std::string::npos);

    // A lottery without a file: a state with empty texts.
    EXPECT_EQ(sim.answer("/jxssc/latest.json", {}).body, "{\"issue\":\"\",\"result\":\"\",\"next\":\"\"}");
}
