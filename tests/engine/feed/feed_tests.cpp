/*
 * Tests the feed parsers that turn fetched pages into draws, the URL builders for each source and
 * the latest-draw watcher. Parsers offer candidate records to a sink through mergeNewer, which
 * adds one only when its issue is numerically above the sink's newest and, when asked, its trimmed
 * result is five characters long; RecordListSink collects into a vector and DrawTableSink into a
 * DrawTable. Page text is GBK and scan positions count bytes. feedfixtures builds chart pages,
 * history files and latest-draw files from issue and result rows.
 */
#include "feedfixtures.h"

#include "draws/drawtable.h"
#include "feed/parsers.h"
#include "feed/sources.h"
#include "feed/watcher.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

#include <random>

using namespace ql::engine;
using namespace ql::engine::feed;
using draws::DrawLine;
using draws::DrawTable;
using draws::LotteryKind;
using feedfixtures::Row;

namespace {

std::vector<DrawLine> parseChart(const std::string &page, std::vector<DrawLine> start = {})
{
    // The sink writes into this local copy of start, so records already in start count as the
    // newest when the parser decides what is newer.
    RecordListSink sink(start);
    parseChartPage(page, sink);
    return start;
}

std::vector<DrawLine> parseHistory(const std::string &xml, std::vector<DrawLine> start = {})
{
    // Same as parseChart, but over a history file.
    RecordListSink sink(start);
    parseHistoryXml(xml, sink);
    return start;
}

} // namespace

TEST(MergeNewer, IssuesCompareAsNumbersAndResultsAsTrimmedCharacters)
{
    // The last argument turns the five-character result check on; the issue check applies either
    // way, and an issue that is no number reads as 0.
    std::vector<DrawLine> records;
    RecordListSink sink(records);
    EXPECT_FALSE(mergeNewer(sink, "abc", "12345", false)); // 0 is not above an empty table's 0
    EXPECT_FALSE(mergeNewer(sink, "0", "12345", false));
    EXPECT_TRUE(mergeNewer(sink, "20150215001", "12345", true));
    EXPECT_FALSE(mergeNewer(sink, "20150215001", "12345", true)); // equal
    EXPECT_FALSE(mergeNewer(sink, "2015021500", "12345", true)); // fewer digits: a smaller number
    EXPECT_FALSE(mergeNewer(sink, "20150215002", "1234", true)); // four characters
    EXPECT_FALSE(mergeNewer(sink, "20150215002", "123456", true)); // six
    EXPECT_TRUE(mergeNewer(sink, "20150215002", " 12345\t", true)); // blanks trimmed for the test only
    EXPECT_TRUE(mergeNewer(sink, "20150215003", text::gbk("1234五"), true)); // characters, not bytes
    EXPECT_TRUE(mergeNewer(sink, "20150215004", "", false)); // latest-draw offers skip the check
    // Only the four accepted offers were added, each with its result stored as given, blanks
    // included.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[1], DrawLine("20150215002", " 12345\t"));
    EXPECT_EQ(records[3], DrawLine("20150215004", ""));
}

TEST(ChartPage, OldestFirstFillsTheTableNewestOnTop)
{
    DrawTable table;
    DrawTableSink sink(table);
    // The dash is dropped and "20" put in front, so row "150215-001" becomes issue 20150215001.
    parseChartPage(
        feedfixtures::chartPage({{"150215-001", "12345"}, {"150215-002", "23456"}, {"150215-003", "34567"}}), sink);
    ASSERT_EQ(table.drawCount(), 3u);
    EXPECT_EQ(table.newestIssue(), "20150215003");
    EXPECT_EQ(table.resultAt(0), "34567");
    EXPECT_EQ(table.issueAt(2), "20150215001");
}

TEST(ChartPage, NewestFirstAddsOnlyTheFirstRecord)
{
    // On a newest-first page each later row has a lower issue than the one just added, so
    // mergeNewer refuses all but the first.
    auto got = parseChart(
        feedfixtures::chartPage({{"150215-003", "34567"}, {"150215-002", "23456"}, {"150215-001", "12345"}}));
    EXPECT_EQ(got, (std::vector<DrawLine> {{"20150215003", "34567"}}));
}

TEST(ChartPage, PositionsCountGbkBytes)
{
    // The scan starts at byte 160; the header holds Chinese text, so its character count is
    // lower than its byte count.
    auto at = [](std::size_t markerPos) {
        std::string page = text::gbk("<html><title>重庆时时彩走势图</title>");
        page.resize(markerPos - 1, ' ');
        return parseChart(page + "bg_1' >150215-001</td><td class='num'>12345</td>");
    };
    EXPECT_TRUE(at(159).empty());
    EXPECT_EQ(at(160).size(), 1u);

    // Rows closer than 150 bytes: the second row's marker lies before the next scan position,
    // so the scan lands on the third; results are searched from the same position.
    auto got = parseChart(
        feedfixtures::chartPage({{"15021500-1", "11111"}, {"15021500-2", "22222"}, {"15021500-3", "33333"}}, 200, 100));
    EXPECT_EQ(got, (std::vector<DrawLine> {{"20150215001", "11111"}, {"20150215003", "33333"}}));
}

TEST(ChartPage, SkipsBadResultsAndStopsAtBrokenRows)
{
    // "1234" and the empty result fail the five-character check and are skipped without ending the
    // scan; " 23456 " trims to five and is stored untrimmed.
    auto got = parseChart(feedfixtures::chartPage(
        {{"150215-001", "1234"}, {"150215-002", " 23456 "}, {"150215-003", ""}, {"150215-004", "45678"}}));
    EXPECT_EQ(got, (std::vector<DrawLine> {{"20150215002", " 23456 "}, {"20150215004", "45678"}}));
    // Records not above what the table holds are skipped silently.
    got = parseChart(
        feedfixtures::chartPage({{"150215-001", "11111"}, {"150215-005", "55555"}}), {{"20150215004", "44444"}});
    EXPECT_EQ(got.size(), 2u);
    EXPECT_EQ(got.back().first, "20150215005");
    // An empty fragment ends the scan, as does a page cut inside a row.
    EXPECT_TRUE(parseChart(feedfixtures::chartPage({{"", "11111"}, {"150215-002", "22222"}})).empty());
    std::string page = feedfixtures::chartPage({{"150215-001", "11111"}, {"150215-002", "22222"}});
    // The page is cut four bytes into the second row's issue, so only the first row is read.
    EXPECT_EQ(parseChart(page.substr(0, page.find("150215-002") + 4)).size(), 1u);
}

TEST(HistoryXml, CutsIssueAndCommaSeparatedResult)
{
    // Issues gain the "20" prefix and results lose their commas; the second record's result has
    // only four digits and the last record's issue lies below 150215003, so both are skipped.
    auto got = parseHistory(feedfixtures::historyXml({{"150215001", "1,2,3,4,5"}, {"150215002", "2,3,4,5  "},
        {"150215003", "3,4,5,6,7"}, {"150215002", "9,9,9,9,9"}}));
    EXPECT_EQ(got, (std::vector<DrawLine> {{"20150215001", "12345"}, {"20150215003", "34567"}}));
    // The search starts at byte 2, so a record at the very first byte is not seen; a file cut
    // short reads what is there without running past its end.
    EXPECT_TRUE(parseHistory("expect=\"150215001\" opencode=\"1,2,3,4,5\"").empty());
    EXPECT_EQ(parseHistory(" expect=\"150215001\" opencode=\"1,2,3,4,5\"").size(), 1u);
    EXPECT_TRUE(parseHistory(" expect=\"150215001\" opencode=\"1,2,3").empty());
    // A bare marker with nothing after it reads nothing and does not run past the end.
    EXPECT_TRUE(parseHistory("expect").empty());
}

TEST(LatestDraw, ReadsTheFirstRecordWithTheOptional10000Rule)
{
    // The second argument turns on the 10000 rule: with it, issue 00000010000 gives an empty draw;
    // without it, the same issue is returned.
    auto d = parseLatestDraw(feedfixtures::latestXml("20150215037", "1,2,3,4,5"), true);
    EXPECT_EQ(d.issue, "20150215037");
    EXPECT_EQ(d.result, "12345");
    auto small = feedfixtures::latestXml("00000010000", "1,2,3,4,5");
    EXPECT_TRUE(parseLatestDraw(small, true).empty());
    EXPECT_EQ(parseLatestDraw(small, false).issue, "00000010000");
    EXPECT_TRUE(parseLatestDraw("<html>no draw here</html>", false).empty());
    EXPECT_TRUE(parseLatestDraw("", true).empty());
    // With no result attribute the issue is still read and the result left empty; an issue cut
    // short is read up to the end of the text.
    auto noCode = parseLatestDraw(" expect=\"20150215037\"", false);
    EXPECT_EQ(noCode.issue, "20150215037");
    EXPECT_EQ(noCode.result, "");
    EXPECT_EQ(parseLatestDraw(" expect=\"2015", false).issue, "2015");
}

TEST(LatestDraw, FourCharacterResultIsAcceptedFromALatestFileOnly)
{
    DrawTable table;
    DrawTableSink sink(table);
    // The four-digit result fails mergeNewer's check when it comes from the chart page and again
    // from the history file, so the table stays empty.
    parseChartPage(feedfixtures::chartPage({{"150215-001", "1234"}}), sink);
    // The history file's result is cut as nine bytes: a four-digit result needs two blanks
    // after it to trim to four characters.
    parseHistoryXml(feedfixtures::historyXml({{"150215001", "1,2,3,4  "}}), sink);
    EXPECT_EQ(table.drawCount(), 0u);
    // parseLatestDraw keeps the trailing blanks, and mergeNewer with the check off stores "1234  "
    // as it is.
    auto d = parseLatestDraw(feedfixtures::latestXml("20150215001", "1,2,3,4  "), true);
    EXPECT_TRUE(mergeNewer(sink, d.issue, d.result, false));
    EXPECT_EQ(table.resultAt(0), "1234  ");
}

TEST(Parsers, HostileAnswersEndQuickly)
{
    // A fixed seed gives the same 4 MiB of random bytes on every run.
    std::mt19937 rng(7);
    std::string garbage(4 << 20, '\0');
    for (auto &c : garbage)
        c = static_cast<char>(rng());
    // Markers everywhere but the things they point at missing or absurd: each of these once
    // made a scan go back over megabytes for every step.
    std::vector<std::string> texts = {
        garbage,
        std::string(160, ' ') +
            [] {
                std::string s;
                while (s.size() < (4u << 20))
                    s += "bg_1' >1<";
                return s;
            }(),
        std::string(4 << 20, '1') + "bg_1' >1<num'>12345<",
        std::string(200, ' ') + "bg_1' >" + std::string(4 << 20, 'a') + "<num'>12345<",
        std::string(200, ' ') + "num'>12345" + std::string(4 << 20, ' ') + "<bg_1' >150215001<",
        [] {
            std::string s(200, ' ');
            for (int i = 0; s.size() < (2u << 20); ++i)
                s += "bg_1' >" + std::to_string(150000000 + i) + "<" + std::string(150, ' ');
            return s + "num'>12345" + std::string(2 << 20, ' ') + "<";
        }(),
    };
    // Each text goes through all three parsers; the test sets no time limit of its own and checks
    // only that each parser returns and that no stored result is longer than 64 bytes.
    for (const auto &t : texts) {
        std::vector<DrawLine> records;
        RecordListSink sink(records);
        parseChartPage(t, sink);
        parseHistoryXml(t, sink);
        (void)parseLatestDraw(t, true);
        for (const auto &r : records)
            EXPECT_LE(r.second.size(), 64u);
    }
    // 4 MiB of back-to-back history markers with no quoted value must give no records.
    std::string expects;
    while (expects.size() < (4u << 20))
        expects += "expect=";
    EXPECT_TRUE(parseHistory(expects).empty());
}

TEST(Sources, UrlsFromBaseUrls)
{
    // The chart base's trailing slash must not be doubled when the path is added.
    Sources s {"http://chart:1/", "http://hist:2", "http://main:3", "http://two:4//", "http://video:5"};
    EXPECT_EQ(chartUrl(LotteryKind::Chongqing, "361", s),
        "http://chart:1/zst/getchartdata?lotId=255401&chartType=x5&spanType=0&span=361");
    auto span = [&](const std::string &count) {
        std::string url = chartUrl(LotteryKind::Chongqing, count, s);
        return url.substr(url.rfind("&span="));
    };
    EXPECT_EQ(span("abc"), "&span=abc");
    // The span count is percent-encoded byte by byte: the blank, '&' and '=' become escapes, and
    // each GBK byte of the Chinese character becomes its own %XX.
    EXPECT_EQ(span(text::gbk("3 6&x=中")), "&span=3%206%26x%3D%D6%D0");
    // For Jiangxi the count is not used: the span parameters are fixed whatever count is passed.
    EXPECT_EQ(chartUrl(LotteryKind::Jiangxi, "361", s),
        "http://chart:1/zst/getchartdata?lotId=258001&chartType=x5&spanType=1&span=3&r=0.0871337087572796#roll_132");
    EXPECT_EQ(historyFileUrl(s), "http://hist:2/static/public/ssc/xml/historyopen.xml");
    EXPECT_EQ(videoPageUrl(LotteryKind::Jiangxi, s), "http://video:5/jxssc/");
}

TEST(Watcher, LinesTextsAndNewness)
{
    Sources s {"http://c", "http://h", "http://m", "http://two", "http://v"};
    EXPECT_EQ(latestDrawUrl(LotteryKind::Chongqing, CheckLine::Line1, s), "http://two/static/ssc/newlyopenlist.xml");
    EXPECT_EQ(
        latestDrawUrl(LotteryKind::Chongqing, CheckLine::Line2, s), "http://m/static/public/ssc/xml/newlyopen.xml");
    EXPECT_EQ(latestDrawUrl(LotteryKind::Jiangxi, CheckLine::Line2, s), "http://two/static/jxssc/newlyopenlist.xml");
    EXPECT_EQ(checkProgressText(LotteryKind::Chongqing, CheckLine::Line1), text::gbk("正常线路检测中..."));
    EXPECT_EQ(checkProgressText(LotteryKind::Chongqing, CheckLine::Line2), text::gbk("备用线路检测中..."));
    EXPECT_FALSE(checkProgressText(LotteryKind::Jiangxi, CheckLine::Line2));
    EXPECT_EQ(text::gbkToUtf8(latestDrawLabel({"20151010023", "12345"})), "20151010023 【 12345 】");
    EXPECT_EQ(text::gbkToUtf8(latestDrawLabel({})), " 【  】");
    // isNewDraw takes the fetched issue and the last one seen: an empty last issue makes a real
    // issue new, equal issues are not new, and an empty fetched issue is not new against a real
    // one.
    EXPECT_TRUE(isNewDraw("20151010023", ""));
    EXPECT_TRUE(isNewDraw("20151010023", "20151010022"));
    EXPECT_FALSE(isNewDraw("20151010023", "20151010023"));
    EXPECT_FALSE(isNewDraw("", "20151010023"));

    std::string asked;
    // The fetch is passed in, so no network is used; the lambda records which URL was asked and
    // returns a fixture answer.
    auto check = readLatestDraw(LotteryKind::Chongqing, CheckLine::Line2, s, [&](const std::string &url) {
        asked = url;
        return feedfixtures::latestXml("00000000023", "1,2,3,4,5");
    });
    EXPECT_EQ(asked, check.url);
    EXPECT_EQ(check.url, "http://m/static/public/ssc/xml/newlyopen.xml");
    EXPECT_EQ(check.draw.issue, "00000000023"); // no 10000 rule for the watcher
    EXPECT_EQ(text::gbkToUtf8(check.label), "00000000023 【 12345 】");
    // A failed fetch gives the empty label and passes the fetch error through unchanged as
    // failure.
    auto failed = readLatestDraw(LotteryKind::Jiangxi, CheckLine::Line1, s,
        [](const std::string &url) { return FetchAnswer::failed(url + ": timed out"); });
    EXPECT_EQ(text::gbkToUtf8(failed.label), " 【  】");
    EXPECT_EQ(failed.failure, "http://two/static/jxssc/newlyopenlist.xml: timed out");
}
