/*
 * Runs the HTTP client and the feed fetcher against servers on 127.0.0.1. routes is the handler
 * most tests share: it echoes a POST, serves a binary body, a 9 MiB body, an endless stream and
 * two redirects, and gives 404 for anything else. The tests check several outcomes. Error pages
 * come back with their status. Other failures come back as a failure kind with an empty body.
 * Bodies are capped, and timeouts, a per-fetcher budget, skipping a silent host and cancellation
 * each end requests. The proxy environment is ignored, and concurrent calls work.
 */
#include "localservers.h"

#include "net/feedfetcher.h"
#include "net/httpclient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <future>

using namespace ql::net;
using namespace std::chrono_literals;
using ql::servers::headerValue;
using testservers::answer;
using testservers::HttpAnswer;
using testservers::LocalServer;
using testservers::SilentServer;

namespace {

// The explicit length of 14 keeps the embedded zero byte. With the high bytes, it checks that the
// body comes back as raw bytes.
const std::string kBinary("GBK \xD6\xD0\x00\xFF bytes", 14);

HttpAnswer routes(const ql::servers::HttpRequest &q)
{
    // The echo joins the body, Content-Type and X-Test with "|", so one comparison checks that all
    // three arrived.
    if (q.method == "POST" && q.path == "/echo")
        return answer(std::string(q.body) + "|" + headerValue(q, "Content-Type") + "|" + headerValue(q, "X-Test"));
    if (q.method != "GET")
        return answer("", 404);
    if (q.path == "/ok")
        return answer(kBinary);
    if (q.path == "/big")
        return answer(std::string(9 * 1024 * 1024, 'x'));
    if (q.path == "/endless") {
        HttpAnswer a = answer("");
        // The stream fills every buffer it is given and reports it full, so the body never ends
        // and only the client's size cap stops it.
        a.stream = [](char *buffer, std::size_t room) {
            std::fill(buffer, buffer + room, 'y');
            return room;
        };
        return a;
    }
    // /moved redirects to a page of the same server. /tofile redirects to a file URL, which
    // FailuresAreEmptyBodies expects to be refused.
    for (const auto &[from, to] : {std::pair {"/moved", "/ok"}, {"/tofile", "file:///etc/passwd"}})
        if (q.path == from) {
            HttpAnswer a = answer("", 302);
            a.headers = {{"Location", to}};
            return a;
        }
    return answer("no such page", 404);
}

} // namespace

TEST(HttpClient, GetReturnsTheBodyBytesAndErrorPagesAsTheyCome)
{
    LocalServer server(routes);
    HttpRequest req;
    req.url = server.url("/ok");
    auto r = httpRequest(req);
    EXPECT_TRUE(r.success()) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, kBinary);
    EXPECT_NE(r.rawHeaders.find("Content-Type: text/plain"), std::string::npos);
    // fetchBody follows the 302 from /moved to /ok.
    EXPECT_EQ(fetchBody(server.url("/moved")), kBinary);

    req.url = server.url("/missing");
    r = httpRequest(req);
    // ok() holds for any HTTP answer, the 404 included, while success() does not hold for the 404.
    EXPECT_TRUE(r.ok());
    EXPECT_FALSE(r.success());
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.body, "no such page");
    // The feed reads an error page as no answer.
    EXPECT_EQ(fetchBody(server.url("/missing")), "");
    const auto missing = makeFeedFetcher()(server.url("/missing"));
    EXPECT_EQ(missing.body, "");
    // The failure text is the URL, a colon and the status.
    EXPECT_EQ(missing.failure, server.url("/missing") + ": HTTP status 404");
    const auto ok = makeFeedFetcher()(server.url("/ok"));
    EXPECT_EQ(ok.body, kBinary);
    EXPECT_TRUE(ok.answered());
}

TEST(HttpClient, FailuresAreEmptyBodies)
{
    LocalServer server(routes);
    // The port of a server that has just stopped serves as a port with nobody listening, for the
    // Connect case.
    int closedPort;
    {
        LocalServer gone([](const ql::servers::HttpRequest &) { return answer(""); });
        closedPort = gone.port();
    }
    struct Case {
        std::string url;
        HttpFailure failure;
    } cases[] = {
        {"http://127.0.0.1:" + std::to_string(closedPort) + "/", HttpFailure::Connect},
        {"file:///etc/passwd", HttpFailure::BadRequest},
        {"not a url at all", HttpFailure::BadRequest},
        {server.url("/tofile"), HttpFailure::BadRequest},
    };
    for (const auto &c : cases) {
        HttpRequest req;
        req.url = c.url;
        auto r = httpRequest(req);
        EXPECT_EQ(r.failure, c.failure) << c.url << ": " << r.error;
        EXPECT_EQ(r.body, "") << c.url;
    }
    HttpRequest put;
    put.url = server.url("/ok");
    put.method = "PUT";
    // PUT is not a method the client sends, so it ends as a bad request.
    EXPECT_EQ(httpRequest(put).failure, HttpFailure::BadRequest);
}

TEST(HttpClient, BodiesAreCapped)
{
    LocalServer server(routes);
    for (const char *path : {"/big", "/endless"}) {
        HttpRequest req;
        req.url = server.url(path);
        auto r = httpRequest(req);
        // Both the fixed 9 MiB body and the endless stream end as TooLarge, with no partial body
        // kept.
        EXPECT_EQ(r.failure, HttpFailure::TooLarge) << path << ": " << r.error;
        EXPECT_EQ(r.body, "");
    }
    HttpRequest small;
    small.url = server.url("/ok");
    // maxBodyBytes applies to one request. 4 bytes is less than the 14 that /ok sends.
    small.maxBodyBytes = 4;
    EXPECT_EQ(httpRequest(small).failure, HttpFailure::TooLarge);
}

TEST(HttpClient, ServerThatNeverAnswersTimesOut)
{
    SilentServer silent;
    HttpRequest req;
    req.url = silent.url("/static/ssc/newlyopenlist.xml");
    // The silent server accepts but never answers, so only the 300 ms timeout ends the call.
    req.timeout = 300ms;
    auto r = httpRequest(req);
    EXPECT_EQ(r.failure, HttpFailure::Timeout) << r.error;
    FetchLimits limits;
    limits.timeout = 300ms;
    // The fetcher gets its own limits. Its failure text starts with the URL and a colon, like the
    // 404 text above.
    const auto timedOut = makeFeedFetcher(nullptr, limits)(req.url);
    EXPECT_EQ(timedOut.body, "");
    EXPECT_FALSE(timedOut.answered());
    // rfind from position 0 tests for a prefix.
    EXPECT_EQ(timedOut.failure.rfind(req.url + ": ", 0), 0u) << timedOut.failure;
}

// A budget bounds every request of one fetcher together: a load of three files from a source
// that never answers gives up after the budget, not after three timeouts.
TEST(HttpClient, FetcherBudgetBoundsAllItsRequests)
{
    SilentServer silent;
    FetchLimits limits;
    limits.timeout = 20s;
    // The budget is far below the 20 s per-request timeout, so the budget is what must end all
    // three calls.
    limits.budget = 600ms;
    const auto fetch = makeFeedFetcher(nullptr, limits);
    const auto began = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(fetch(silent.url("/file")).answered());
    // Against three 20 s timeouts, not a speed goal.
    EXPECT_LT(std::chrono::steady_clock::now() - began, 10s);
}

// A host that let one request run out its time is not asked again by the same fetcher (one
// load): a silent source costs a load one time limit, not one per file. A new fetcher asks again.
TEST(HttpClient, FetcherDoesNotAskASilentHostAgain)
{
    SilentServer silent;
    FetchLimits limits;
    limits.timeout = 300ms;
    const auto fetch = makeFeedFetcher(nullptr, limits);
    const auto first = fetch(silent.url("/chart"));
    // The first call really asks the host and times out.
    EXPECT_EQ(first.failure.find("not asked"), std::string::npos) << first.failure;
    const auto second = fetch(silent.url("/history"));
    // The second call to the same host is skipped, and its failure text says so.
    EXPECT_NE(second.failure.find("not asked"), std::string::npos) << second.failure;
    LocalServer server(routes);
    EXPECT_TRUE(fetch(server.url("/ok")).answered()); // another host is asked as ever
    // Skipped hosts belong to one fetcher, so a new fetcher asks the silent host again.
    const auto fresh = makeFeedFetcher(nullptr, limits)(silent.url("/chart"));
    EXPECT_EQ(fresh.failure.find("not asked"), std::string::npos) << fresh.failure;
}

TEST(HttpClient, CancelEndsARunningRequest)
{
    SilentServer silent;
    std::atomic<bool> cancel {false};
    HttpRequest req;
    req.url = silent.url("/");
    req.timeout = 60s;
    req.cancel = &cancel;
    // The request runs on its own thread, so this thread can set the flag while it waits on the
    // silent server.
    auto pending = std::async(std::launch::async, [&] { return httpRequest(req); });
    // The pause lets the request get under way before the flag is set.
    std::this_thread::sleep_for(200ms);
    cancel = true;
    ASSERT_EQ(pending.wait_for(30s), std::future_status::ready); // against a hang, not a speed goal
    EXPECT_EQ(pending.get().failure, HttpFailure::Cancelled);

    // Cancelled before it starts: no request at all.
    LocalServer server(routes);
    req.url = server.url("/ok");
    // req.cancel still points at the set flag, so even a working server gets no request.
    EXPECT_EQ(httpRequest(req).failure, HttpFailure::Cancelled);
    // A fetcher given the same flag gives no answer either.
    EXPECT_FALSE(makeFeedFetcher(&cancel)(req.url).answered());
}

TEST(HttpClient, PostHeadersAndNoProxyFromTheEnvironment)
{
    LocalServer server(routes);
    // A proxy named in the environment would swallow loopback requests; requests go direct
    // unless the request names a proxy.
    ::setenv("http_proxy", "http://127.0.0.1:1", 1);
    HttpRequest req;
    req.url = server.url("/echo");
    req.method = "POST";
    req.body = "a=1&b=2";
    req.headers = {"Content-Type: application/x-www-form-urlencoded", "X-Test: yes"};
    // The call is made while the environment names an unreachable proxy. The variable is cleared
    // right after, so other tests do not see it.
    auto r = httpRequest(req);
    ::unsetenv("http_proxy");
    EXPECT_TRUE(r.success()) << r.error;
    EXPECT_EQ(r.body, "a=1&b=2|application/x-www-form-urlencoded|yes");

    // CR LF inside a header value would add a header line of its own, so the client refuses the
    // request.
    req.headers = {"X-Bad: a\r\nX-Injected: b"};
    EXPECT_EQ(httpRequest(req).failure, HttpFailure::BadRequest);
}

TEST(HttpClient, ManyThreadsAtOnce)
{
    LocalServer server(routes);
    std::vector<std::future<std::string>> results;
    // Eight threads fetch at once, and each must get the full binary body.
    for (int i = 0; i < 8; ++i)
        results.push_back(std::async(std::launch::async, [&] { return fetchBody(server.url("/ok")); }));
    for (auto &f : results)
        EXPECT_EQ(f.get(), kBinary);
}
