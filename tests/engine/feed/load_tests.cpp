#include "feedfixtures.h"

#include "feed/historyload.h"
#include "text/datetime.h"

#include <gtest/gtest.h>

#include <map>

using namespace ql::engine;
using namespace ql::engine::feed;
using draws::DrawLine;
using draws::LotteryKind;

namespace {

const Sources kSources {"http://chart", "http://hist", "http://main", "http://two", "http://video"};

// Answers by URL; everything else fails. Remembers what was asked, in order.
struct FakeSites {
    std::map<std::string, std::string> answers;
    std::vector<std::string> asked;

    Fetcher fetcher()
    {
        return [this](const std::string &url) {
            asked.push_back(url);
            auto it = answers.find(url);
            return it == answers.end() ? std::string() : it->second;
        };
    }
};

std::vector<feedfixtures::Row> chartRows(int count)
{
    std::vector<feedfixtures::Row> rows;
    for (int i = 1; i <= count; ++i) {
        std::string n = std::to_string(100 + i).substr(1);
        rows.push_back({"150215-0" + n, "1234" + std::to_string(i % 10)});
    }
    return rows;
}

const std::string kCqChart = "http://chart/zst/getchartdata?lotId=255401&chartType=x5&spanType=0&span=361";
const std::string kJxChart
    = "http://chart/zst/getchartdata?lotId=258001&chartType=x5&spanType=1&span=3&r=0.0871337087572796#roll_132";
const std::string kHistory = "http://hist/static/public/ssc/xml/historyopen.xml";
const std::string kLine1 = "http://two/static/ssc/newlyopenlist.xml";
const std::string kLine2 = "http://main/static/public/ssc/xml/newlyopen.xml";
const std::string kJxLatest = "http://two/static/jxssc/newlyopenlist.xml";

} // namespace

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
}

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
    EXPECT_EQ(load.records[8].first, "20150215009");
    EXPECT_EQ(load.records[9], DrawLine("20150215010", "10101"));
    EXPECT_EQ(load.records[10], DrawLine("20150215011", "11111"));
}

TEST(LoadHistory, JiangxiUsesItsFixedQueryAndHasNoFallback)
{
    FakeSites sites;
    sites.answers[kJxChart] = feedfixtures::chartPage(chartRows(3));
    sites.answers[kJxLatest] = feedfixtures::latestXml("20150215004", "4,4,4,4,4");
    auto load = loadHistory(LotteryKind::Jiangxi, "abc", kSources, sites.fetcher());
    EXPECT_EQ(sites.asked, (std::vector<std::string> {kJxChart, kJxLatest}));
    EXPECT_EQ(load.records.size(), 4u);
}

TEST(LoadHistory, RecordCountTextGoesIntoTheQueryUnchecked)
{
    FakeSites sites;
    loadHistory(LotteryKind::Chongqing, "abc", kSources, sites.fetcher());
    ASSERT_FALSE(sites.asked.empty());
    EXPECT_EQ(sites.asked.front(), "http://chart/zst/getchartdata?lotId=255401&chartType=x5&spanType=0&span=abc");
}

TEST(LoadHistory, AllSourcesFailingGivesAnEmptyTable)
{
    FakeSites sites;
    auto load = loadHistory(LotteryKind::Chongqing, "361", kSources, sites.fetcher());
    EXPECT_TRUE(load.records.empty());
    EXPECT_FALSE(load.cancelled);
    EXPECT_EQ(sites.asked, (std::vector<std::string> {kCqChart, kHistory, kLine2}));
}

TEST(LoadHistory, LatestDrawNeedsAnIssueAbove10000)
{
    FakeSites sites;
    sites.answers[kJxLatest] = feedfixtures::latestXml("00000010000", "4,4,4,4,4");
    EXPECT_TRUE(loadHistory(LotteryKind::Jiangxi, "", kSources, sites.fetcher()).records.empty());
    sites.answers[kJxLatest] = feedfixtures::latestXml("00000010001", "4,4,4,4");
    auto load = loadHistory(LotteryKind::Jiangxi, "", kSources, sites.fetcher());
    // Accepted without the five-character check; the result is the nine bytes as cut.
    EXPECT_EQ(load.records, (std::vector<DrawLine> {{"00000010001", "4444\" "}}));
}

TEST(LoadHistory, CancelStopsBetweenRequests)
{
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
             Case {LotteryKind::Jiangxi, {2015, 10, 10, 0, 41, 0}, {2015, 10, 10, 9, 0, 0}},
         }) {
        EXPECT_EQ(firstNextCheckTime(c.kind, c.now), c.next);
    }
}
