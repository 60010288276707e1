// The history load and the watcher's check through the real HTTP client against sources that
// answer nonsense or nothing: they end, keep what is sound, and never crash.

#include "localservers.h"

#include "feed/historyload.h"
#include "feed/watcher.h"
#include "net/feedfetcher.h"

#include <gtest/gtest.h>

#include <future>
#include <random>

using namespace ql;
using namespace ql::engine::feed;
using namespace std::chrono_literals;
using engine::draws::LotteryKind;
using testservers::answer;
using testservers::LocalServer;
using testservers::SilentServer;

namespace {

Sources allAt(const std::string &base)
{
    return {base, base, base, base, base};
}

net::FetchLimits shortLimits()
{
    net::FetchLimits l;
    l.timeout = 500ms;
    l.connectTimeout = 500ms;
    return l;
}

// Every path answers with the same body.
LocalServer serving(std::string body, int status = 200)
{
    return LocalServer([body = std::move(body), status](
                           const testservers::HttpRequest &) { return answer(body, status, "text/html"); });
}

std::string randomBytes(std::size_t n)
{
    std::mt19937 rng(42);
    std::string s(n, '\0');
    for (auto &c : s)
        c = static_cast<char>(rng());
    return s;
}

} // namespace

TEST(HostileSources, LoadsEndWithNothingOrWhatIsSound)
{
    std::string chartish(200, ' ');
    for (int i = 1; i <= 12; ++i)
        chartish += "<td class='bg_1' >150215-0" + std::to_string(10 + i) + "</td><td class='num'>12345</td>"
            + std::string(150, ' ');
    const std::string cases[] = {
        "",
        "<html><body><h1>Service Unavailable</h1></body></html>",
        chartish.substr(0, chartish.find("150215-016") + 3), // cut inside the sixth row
        randomBytes(6 << 20),
        randomBytes(12 << 20), // above the client's cap: no answer at all
        std::string(3 << 20, 'b') + "bg_1' >" + std::string(3 << 20, '1') + "<",
    };
    for (const auto &body : cases) {
        LocalServer server = serving(body);
        for (auto kind : {LotteryKind::Chongqing, LotteryKind::Jiangxi}) {
            auto load = loadHistory(kind, "361", allAt(server.url("")), net::makeFeedFetcher(nullptr, shortLimits()));
            for (std::size_t i = 1; i < load.records.size(); ++i)
                EXPECT_TRUE(issueIsNewer(load.records[i].first, load.records[i - 1].first));
            auto check = readLatestDraw(
                kind, CheckLine::Line1, allAt(server.url("")), net::makeFeedFetcher(nullptr, shortLimits()));
            EXPECT_LE(check.draw.issue.size(), 11u);
        }
    }
    // The truncated page still gives the rows before the cut (and the chart is read from every
    // path here, the history file included).
    LocalServer truncated = serving(chartish.substr(0, chartish.find("150215-016") + 3));
    auto load = loadHistory(LotteryKind::Jiangxi, "", allAt(truncated.url("")), net::makeFeedFetcher());
    EXPECT_EQ(load.records.size(), 5u);
    // An error status counts as no answer even when its page looks like a chart.
    LocalServer failing = serving(chartish, 500);
    EXPECT_TRUE(loadHistory(LotteryKind::Jiangxi, "", allAt(failing.url("")), net::makeFeedFetcher()).records.empty());
}

TEST(HostileSources, ServerThatNeverAnswersEndsTheLoadEmpty)
{
    SilentServer silent;
    auto load = loadHistory(
        LotteryKind::Chongqing, "361", allAt(silent.url("")), net::makeFeedFetcher(nullptr, shortLimits()));
    EXPECT_TRUE(load.records.empty());
    EXPECT_FALSE(load.cancelled);
    auto check = readLatestDraw(
        LotteryKind::Chongqing, CheckLine::Line2, allAt(silent.url("")), net::makeFeedFetcher(nullptr, shortLimits()));
    EXPECT_TRUE(check.draw.empty());

    // A load a user abandons stops during its first request, long before the time limit.
    std::atomic<bool> cancel {false};
    net::FetchLimits patient;
    patient.timeout = 60s;
    auto pending = std::async(std::launch::async, [&] {
        return loadHistory(
            LotteryKind::Chongqing, "361", allAt(silent.url("")), net::makeFeedFetcher(&cancel, patient), &cancel);
    });
    std::this_thread::sleep_for(200ms);
    cancel = true;
    ASSERT_EQ(pending.wait_for(30s), std::future_status::ready);
    EXPECT_TRUE(pending.get().cancelled);
}
