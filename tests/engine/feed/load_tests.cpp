/*
 * Drives loadHistory against fake sites that answer by URL, and checks which URLs it asks for and
 * in what order. It also checks the records, failures and whole flag it returns, its progress
 * callbacks and its cancellation. judgeLoad is tested on whether a load replaces or keeps a held
 * table. firstNextCheckTime and isWholeResult are pinned with fixed cases. Pages come from the
 * fixtures header, so the readers see the byte layout they rely on.
 */
#include "feedfixtures.h"

#include "feed/historyload.h"
#include "feed/parsers.h"
#include "text/datetime.h"

#include <gtest/gtest.h>

#include <map>

using namespace ql::engine;
using namespace ql::engine::feed;
using draws::DrawLine;
using draws::LotteryKind;

namespace {

// Each expected URL below is one of these bases plus a fixed path; a URL built any other way has
// no answer and so fails.
const Sources kSources {"http://chart", "http://hist", "http://main", "http://two", "http://video"};

// Answers by URL; everything else fails. Remembers what was asked, in order.
struct FakeSites {
    // The body is looked up by exact URL, so the query text a loader builds must match character
    // for character.
    std::map<std::string, std::string> answers;
    // Holds every URL requested, failed ones included, in call order; tests compare it whole to
    // pin both the sources tried and their sequence.
    std::vector<std::string> asked;

    Fetcher fetcher()
    {
        // The lambda captures this, so the FakeSites must outlive every fetcher it hands out. The
        // failure text is the URL plus ": connection refused", which the failure lists below
        // compare exactly.
        return [this](const std::string &url) {
            asked.push_back(url);
            auto it = answers.find(url);
            return it == answers.end() ? FetchAnswer::failed(url + ": connection refused") : FetchAnswer(it->second);
        };
    }
};

// For i = 10: to_string(110).substr(1) gives "10", so the fragment is 150215-010 and the result is
// 12340. The loader turns 150215-001 into issue 20150215001. The two-digit suffix holds only for
// counts up to 99.
std::vector<feedfixtures::Row> chartRows(int count)
{
    std::vector<feedfixtures::Row> rows;
    for (int i = 1; i <= count; ++i) {
        std::string n = std::to_string(100 + i).substr(1);
        rows.push_back({"150215-0" + n, "1234" + std::to_string(i % 10)});
    }
    return rows;
}

// Chongqing's chart query carries the record-count text as span, here 361.
const std::string kCqChart = "http://chart/zst/getchartdata?lotId=255401&chartType=x5&spanType=0&span=361";
// Jiangxi's chart URL is fixed, trailing parameters included, whatever record-count text is
// passed.
const std::string kJxChart
    = "http://chart/zst/getchartdata?lotId=258001&chartType=x5&spanType=1&span=3&r=0.0871337087572796#roll_132";
const std::string kHistory = "http://hist/static/public/ssc/xml/historyopen.xml";
// Chongqing has two latest-draw files: this one is asked after a chart that gave enough rows, and
// kLine2 after falling back to the history file.
const std::string kLine1 = "http://two/static/ssc/newlyopenlist.xml";
const std::string kLine2 = "http://main/static/public/ssc/xml/newlyopen.xml";
const std::string kJxLatest = "http://two/static/jxssc/newlyopenlist.xml";

} // namespace

// Ten chart rows are enough to skip the history file. Latest draw 011 is one past the chart's last
// row, so it is appended, giving 11 records.
TEST(LoadHistory, ChongqingWithTenChartRecordsReadsLine1)
{
    FakeSites sites;
    sites.answers[kCqChart] = feedfixtures::chartPage(chartRows(10));
    sites.answers[kLine1] = feedfixtures::latestXml("20150215011", "9,9,9,9,9");
    auto load = loadHistory(LotteryKind::Chongqing, "361", kSources, sites.fetcher());
    EXPECT_EQ(sites.asked, (std::vector<std::string> {kCqChart, kLine1}));
    EXPECT_FALSE(load.cancelled);
    ASSERT_EQ(load.records.size(), 11u);
    EXPECT_EQ(load.records.front(), DrawLine("20150215001", "12341"));
    EXPECT_EQ(load.records.back(), DrawLine("20150215011", "99999"));
    EXPECT_TRUE(load.whole);
    EXPECT_TRUE(load.failures.empty());
}

// With nine rows, the history file's 150215008 is already held from the chart and adds nothing,
// while 010 and 011 are new: 9 + 2 = 11. The latest draw's issue equals the last record, so its
// different result is not taken.
TEST(LoadHistory, ChongqingWithNineChartRecordsFallsBackToTheHistoryFile)
{
    FakeSites sites;
    sites.answers[kCqChart] = feedfixtures::chartPage(chartRows(9));
    sites.answers[kHistory] = feedfixtures::historyXml(
        {{"150215008", "0,0,0,0,0"}, {"150215010", "1,0,1,0,1"}, {"150215011", "1,1,1,1,1"}});
    sites.answers[kLine2] = feedfixtures::latestXml("20150215011", "5,5,5,5,5"); // equal: nothing added
    auto load = loadHistory(LotteryKind::Chongqing, "361", kSources, sites.fetcher());
    EXPECT_EQ(sites.asked, (std::vector<std::string> {kCqChart, kHistory, kLine2}));
    ASSERT_EQ(load.records.size(), 11u);
    // This is the chart's ninth row, kept as read.
    EXPECT_EQ(load.records[8].first, "20150215009");
    EXPECT_EQ(load.records[9], DrawLine("20150215010", "10101"));
    EXPECT_EQ(load.records[10], DrawLine("20150215011", "11111"));
}

// "abc" as the count shows that Jiangxi ignores it. There is no fallback, so three chart rows plus
// the latest draw give four records.
TEST(LoadHistory, JiangxiUsesItsFixedQueryAndHasNoFallback)
{
    FakeSites sites;
    sites.answers[kJxChart] = feedfixtures::chartPage(chartRows(3));
    sites.answers[kJxLatest] = feedfixtures::latestXml("20150215004", "4,4,4,4,4");
    auto load = loadHistory(LotteryKind::Jiangxi, "abc", kSources, sites.fetcher());
    EXPECT_EQ(sites.asked, (std::vector<std::string> {kJxChart, kJxLatest}));
    EXPECT_EQ(load.records.size(), 4u);
}

// Every fetch fails here; only the first URL matters, and it carries "abc" unvalidated.
TEST(LoadHistory, RecordCountTextGoesIntoTheQueryUnchecked)
{
    FakeSites sites;
    loadHistory(LotteryKind::Chongqing, "abc", kSources, sites.fetcher());
    ASSERT_FALSE(sites.asked.empty());
    EXPECT_EQ(sites.asked.front(), "http://chart/zst/getchartdata?lotId=255401&chartType=x5&spanType=0&span=abc");
}

// With every fetch failing, Chongqing still tries the chart, then the history file, then the
// fallback path's latest-draw file. It records one failure per URL in that order.
TEST(LoadHistory, AllSourcesFailingGivesAnEmptyTable)
{
    FakeSites sites;
    auto load = loadHistory(LotteryKind::Chongqing, "361", kSources, sites.fetcher());
    EXPECT_TRUE(load.records.empty());
    EXPECT_FALSE(load.cancelled);
    EXPECT_FALSE(load.whole);
    EXPECT_EQ(sites.asked, (std::vector<std::string> {kCqChart, kHistory, kLine2}));
    EXPECT_EQ(load.failures,
        (std::vector<std::string> {
            kCqChart + ": connection refused", kHistory + ": connection refused", kLine2 + ": connection refused"}));
}

// Whole means every source the load needed answered: the history (the chart, or the fallback
// file in its place) and the latest-draw file.
TEST(LoadHistory, WholeOnlyWhenTheNeededSourcesAnswered)
{
    {
        // The history file stands in for the failed chart; its one row plus the newer latest draw
        // 011 give two records.
        FakeSites sites; // the chart fails, the fallback file stands in for it
        sites.answers[kHistory] = feedfixtures::historyXml({{"150215010", "1,0,1,0,1"}});
        sites.answers[kLine2] = feedfixtures::latestXml("20150215011", "5,5,5,5,5");
        auto load = loadHistory(LotteryKind::Chongqing, "361", kSources, sites.fetcher());
        EXPECT_TRUE(load.whole);
        EXPECT_EQ(load.records.size(), 2u);
        EXPECT_EQ(load.failures.size(), 1u); // the chart's, kept for the log
    }
    {
        // The chart's three rows are kept even though the load is partial.
        FakeSites sites; // the chart answers, the latest-draw file does not
        sites.answers[kJxChart] = feedfixtures::chartPage(chartRows(3));
        auto load = loadHistory(LotteryKind::Jiangxi, "", kSources, sites.fetcher());
        EXPECT_FALSE(load.whole);
        EXPECT_EQ(load.records.size(), 3u);
        EXPECT_EQ(load.failures, (std::vector<std::string> {kJxLatest + ": connection refused"}));
    }
    {
        // Five rows force the fallback, and its failure leaves the load partial even though the
        // latest-draw file answers.
        FakeSites sites; // Chongqing's chart gives too few and the fallback file fails
        sites.answers[kCqChart] = feedfixtures::chartPage(chartRows(5));
        sites.answers[kLine2] = feedfixtures::latestXml("20150215006", "5,5,5,5,5");
        EXPECT_FALSE(loadHistory(LotteryKind::Chongqing, "361", kSources, sites.fetcher()).whole);
    }
}

// The callback gets each issue as it is added: chart rows first, then the latest draw. The nullptr
// stands where a cancel flag goes.
TEST(LoadHistory, ProgressNamesEachRecordAsItIsTaken)
{
    FakeSites sites;
    sites.answers[kJxChart] = feedfixtures::chartPage(chartRows(3));
    sites.answers[kJxLatest] = feedfixtures::latestXml("20150215004", "4,4,4,4,4");
    std::vector<std::string> seen;
    auto load = loadHistory(LotteryKind::Jiangxi, "", kSources, sites.fetcher(), nullptr,
        [&](const std::string &issue) { seen.push_back(issue); });
    EXPECT_EQ(seen, (std::vector<std::string> {"20150215001", "20150215002", "20150215003", "20150215004"}));
}

// A load that fell short keeps the draws held; only an empty table takes it.
TEST(JudgeLoad, KeepsTheTableUnlessTheLoadWasWhole)
{
    // These are a whole load, a load with only a failure, and a partial load that shares that
    // failure.
    HistoryLoad whole;
    whole.whole = true;
    whole.records = {{"20150215001", "12345"}};
    HistoryLoad none;
    none.failures = {"http://chart/x: timed out"};
    HistoryLoad some = none;
    some.records = {{"20150215001", "12345"}, {"20150215002", "12345"}};

    // Each case gives the load, the number of draws held, their lottery, whether judgeLoad should
    // replace them, and the exact notice.
    struct Case {
        const HistoryLoad *load;
        std::size_t held;
        LotteryKind heldKind;
        bool replace;
        const char *notice;
    } cases[] = {
        {&whole, 300, LotteryKind::Chongqing, true, ""},
        {&whole, 0, LotteryKind::Chongqing, true, ""},
        {&none, 300, LotteryKind::Chongqing, false,
            "导入重庆时时彩开奖记录失败（没有取到开奖记录），保留原有的重庆时时彩开奖记录（300 期）。"},
        {&some, 300, LotteryKind::Chongqing, false,
            "导入重庆时时彩开奖记录失败（只取到 2 期），保留原有的重庆时时彩开奖记录（300 期）。"},
        {&some, 0, LotteryKind::Chongqing, true, "重庆时时彩的开奖记录没有取全：只取到 2 期。"},
        // Nothing came to an empty table: the no-draws notice speaks.
        {&none, 0, LotteryKind::Chongqing, true, ""},
        // A switch of lottery that fell short keeps the other lottery's draws, and says so.
        {&none, 120, LotteryKind::Jiangxi, false,
            "导入重庆时时彩开奖记录失败（没有取到开奖记录），保留原有的江西时时彩开奖记录（120 期）。"},
    };
    // In these cases replaceTable is true when the load is whole or nothing is held. A kept
    // table's notice names the load's count, and the held count and lottery.
    for (const auto &c : cases) {
        const LoadOutcome out = judgeLoad(*c.load, LotteryKind::Chongqing, c.held, c.heldKind);
        // The notice is streamed so that a failing case can be told apart.
        EXPECT_EQ(out.replaceTable, c.replace) << c.notice;
        EXPECT_EQ(out.notice, c.notice);
    }
    // details carries the failure text unchanged when there is a single failure.
    EXPECT_EQ(
        judgeLoad(none, LotteryKind::Chongqing, 300, LotteryKind::Chongqing).details, "http://chart/x: timed out");
    // A source that answered with nothing readable is a reason too.
    HistoryLoad unreadable;
    EXPECT_FALSE(judgeLoad(unreadable, LotteryKind::Jiangxi, 5, LotteryKind::Jiangxi).details.empty());
}

// The Jiangxi chart has no answer, so any record comes from the latest draw alone. Issue
// 00000010000 is rejected and 00000010001 accepted.
TEST(LoadHistory, LatestDrawNeedsAnIssueAbove10000)
{
    FakeSites sites;
    sites.answers[kJxLatest] = feedfixtures::latestXml("00000010000", "4,4,4,4,4");
    EXPECT_TRUE(loadHistory(LotteryKind::Jiangxi, "", kSources, sites.fetcher()).records.empty());
    sites.answers[kJxLatest] = feedfixtures::latestXml("00000010001", "4,4,4,4,4");
    EXPECT_EQ(loadHistory(LotteryKind::Jiangxi, "", kSources, sites.fetcher()).records,
        (std::vector<DrawLine> {{"00000010001", "44444"}}));
}

// A half-read latest draw (no result, a cut one) is no draw, from a load or a check: held once,
// it would never be replaced.
TEST(LoadHistory, LatestDrawNeedsAWholeResult)
{
    // The answers have four numbers, two numbers, no opencode attribute, and letters instead of
    // digits; each must leave the records empty.
    FakeSites sites;
    for (const std::string &answer : {feedfixtures::latestXml("20150215001", "4,4,4,4"),
             feedfixtures::latestXml("20150215001", "1,2"), std::string("<row expect=\"20150215001\" opentime=\"\"/>"),
             feedfixtures::latestXml("20150215001", "a,b,c,d,e")}) {
        sites.answers[kJxLatest] = answer;
        EXPECT_TRUE(loadHistory(LotteryKind::Jiangxi, "", kSources, sites.fetcher()).records.empty()) << answer;
    }
    // Only five characters that are all digits pass; four, six, or a leading space fail.
    EXPECT_TRUE(isWholeResult("01234"));
    EXPECT_FALSE(isWholeResult("0123"));
    EXPECT_FALSE(isWholeResult("012345"));
    EXPECT_FALSE(isWholeResult(" 1234"));
}

TEST(LoadHistory, CancelStopsBetweenRequests)
{
    // The wrapper sets the flag during the first fetch, so the loader must check it between
    // requests. Otherwise three chart rows would send it on to the history file.
    std::atomic<bool> cancel {false};
    FakeSites sites;
    sites.answers[kCqChart] = feedfixtures::chartPage(chartRows(3));
    auto fetch = sites.fetcher();
    auto load = loadHistory(
        LotteryKind::Chongqing, "361", kSources,
        [&](const std::string &url) {
            cancel = true; // asked while the first request runs
            return fetch(url);
        },
        &cancel);
    EXPECT_TRUE(load.cancelled);
    // Only the chart was asked.
    EXPECT_EQ(sites.asked.size(), 1u);
}

TEST(LoadHistory, FirstNextCheckTimeFollowsTheLoadedLottery)
{
    struct Case {
        LotteryKind kind;
        text::DateTime now;
        text::DateTime next;
    };
    // A switch to Jiangxi at 00:41 counts to its first draw of the morning, not Chongqing's 00:45.
    for (const Case &c : {
             Case {LotteryKind::Chongqing, {2015, 10, 10, 9, 30, 0}, {2015, 10, 10, 10, 0, 0}},
             Case {LotteryKind::Chongqing, {2015, 10, 10, 23, 56, 0}, {2015, 10, 11, 0, 0, 0}},
             Case {LotteryKind::Jiangxi, {2015, 10, 10, 9, 30, 0}, {2015, 10, 10, 9, 40, 0}},
             Case {LotteryKind::Jiangxi, {2015, 10, 10, 0, 41, 0}, {2015, 10, 10, 9, 10, 0}},
         }) {
        EXPECT_EQ(firstNextCheckTime(c.kind, c.now, ""), c.next);
    }
    // With the table's newest draw: the draw after it, past the night.
    EXPECT_EQ(firstNextCheckTime(LotteryKind::Jiangxi, {2015, 10, 10, 23, 30, 0}, "20151010084"),
        (text::DateTime {2015, 10, 11, 9, 10, 0}));
}
