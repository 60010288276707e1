/*
 * Tests the request layer, which sends GET and POST requests with a fixed set of headers and a
 * cookie jar and gives back the body as a string, empty on failure. EchoServer answers /echo with
 * the headers it received, one per line, counts requests and keeps the last body. Its /cookies
 * page sets two cookies. has() looks for a whole header line in that echo. The https test puts a
 * TLS proxy with its own certificate in front of the echo server and expects the layer to refuse
 * it until that certificate is trusted.
 */
#include "localservers.h"
#include "tlsproxy.h"

#include "net/requestlayer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

using namespace ql::net;
using namespace std::chrono_literals;
using testservers::answer;
using testservers::HttpAnswer;
using testservers::HttpRequest;
using testservers::LocalServer;
using testservers::SilentServer;

namespace {

// Answers every request with the headers it came with; remembers how many came.
struct EchoServer {
    // This counter is read by the test while the server's handler may be changing it.
    std::atomic<int> requests {0};
    // Guards lastBody between the handler and the test.
    std::mutex mutex;
    std::string lastBody;
    // Each header line ends in "\n" only, which has() relies on to match a whole line.
    LocalServer server {[this](const HttpRequest &q) {
        if (q.path == "/echo" && (q.method == "GET" || q.method == "POST")) {
            ++requests;
            std::string all;
            for (const auto &[name, value] : q.headers)
                all += name + ": " + value + "\n";
            {
                std::lock_guard lock(mutex);
                lastBody = q.body;
            }
            return answer(all);
        }
        if (q.path == "/cookies" && q.method == "GET") {
            ++requests;
            HttpAnswer a = answer("set");
            // Two Set-Cookie headers in one answer: the jar must keep both.
            a.headers = {{"Set-Cookie", "session=abc; path=/"}, {"Set-Cookie", "lang=zh"}};
            return a;
        }
        return answer("no such page", 404);
    }};
};

bool has(const std::string &headers, const std::string &line)
{
    // The trailing newline makes the match end at the end of a line, so a line that only starts
    // with the text does not count.
    return headers.find(line + "\n") != std::string::npos;
}

} // namespace

TEST(RequestLayer, SendsTheLayersHeaders)
{
    EchoServer echo;
    CookieJar jar;
    LayerRequest get;
    get.url = echo.server.url("/echo");
    const std::string headers = layerRequest(get, jar);
    // The layer sends fixed browser-like headers, with the request's own URL as the Referer.
    EXPECT_TRUE(has(headers, "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)")) << headers;
    EXPECT_TRUE(has(headers, "Referer: " + get.url)) << headers;
    EXPECT_TRUE(has(headers, "Accept-Language: zh-cn")) << headers;
    EXPECT_TRUE(has(headers, "Cache-Control: no-cache")) << headers;
    EXPECT_NE(headers.find("Accept: image/gif"), std::string::npos) << headers;

    // A caller's own Accept line, in any case, is the only one.
    get.extraHeaders = "ACCEPT: text/plain\r\n";
    const std::string own = layerRequest(get, jar);
    // The caller's Accept is in upper case, and the default one is checked gone through its
    // image/gif.
    EXPECT_EQ(own.find("image/gif"), std::string::npos) << own;

    LayerRequest post;
    post.url = echo.server.url("/echo");
    post.method = "POST";
    post.body = "a=B&m=123";
    const std::string withBody = layerRequest(post, jar);
    // A POST with a body gets a form Content-Type and the body's length: "a=B&m=123" is 9 bytes.
    EXPECT_TRUE(has(withBody, "Content-Type: application/x-www-form-urlencoded")) << withBody;
    EXPECT_TRUE(has(withBody, "Content-Length: 9")) << withBody;
    post.body.clear();
    // With an empty body neither header is sent.
    const std::string empty = layerRequest(post, jar);
    EXPECT_EQ(empty.find("Content-Type"), std::string::npos) << empty;
    EXPECT_EQ(empty.find("Content-Length"), std::string::npos) << empty;
}

TEST(RequestLayer, CookiesGoBackToTheirHost)
{
    EchoServer echo;
    CookieJar jar;
    LayerRequest request;
    request.url = echo.server.url("/cookies");
    EXPECT_EQ(layerRequest(request, jar), "set");
    // lang comes before session in the header, although it was set second.
    EXPECT_EQ(jar.headerFor("127.0.0.1"), "Cookie: lang=zh; session=abc");
    request.url = echo.server.url("/echo");
    EXPECT_TRUE(has(layerRequest(request, jar), "Cookie: lang=zh; session=abc"));
    // Cookies are kept per host, so another host gets no Cookie line.
    EXPECT_EQ(jar.headerFor("other.example"), "");
}

TEST(RequestLayer, FailuresAreEmptyAndErrorPagesAreAnswers)
{
    EchoServer echo;
    CookieJar jar;
    LayerRequest request;
    request.url = echo.server.url("/missing");
    // An error page's body is returned like any other answer.
    EXPECT_EQ(layerRequest(request, jar), "no such page");

    // A method the layer does not speak sends nothing.
    request.url = echo.server.url("/echo");
    request.method = "PUT";
    const int before = echo.requests.load();
    EXPECT_EQ(layerRequest(request, jar), "");
    // The counter is unchanged, which shows nothing reached the server.
    EXPECT_EQ(echo.requests.load(), before);

    // Nobody listening, and a server that never answers.
    SilentServer silent;
    request.method = "GET";
    request.url = silent.url("/x");
    // 1 s bounds the wait on the silent server.
    request.timeout = 1s;
    EXPECT_EQ(layerRequest(request, jar), "");
    // Port 1 has nobody listening, so the connection fails at once.
    request.url = "http://127.0.0.1:1/x";
    EXPECT_EQ(layerRequest(request, jar), "");
}

// https keeps its scheme, and the server's certificate is checked: one the caller does not
// trust is no answer.
TEST(RequestLayer, HttpsIsSpokenAndItsCertificateChecked)
{
    EchoServer echo;
    // The proxy and the trust setting below share the same certificate file path.
    const std::string certificate = ::testing::TempDir() + "requestlayer-front.pem";
    TlsProxy front(certificate);
    ASSERT_TRUE(front.started());
    front.forwardTo(echo.server.port());
    CookieJar cookies;
    LayerRequest request;
    request.url = front.baseUrl() + "/echo";
    request.method = "GET";
    request.timeout = 10s;

    const LayerAnswer untrusted = sendLayerRequest(request, cookies);
    EXPECT_FALSE(untrusted.ok());
    // No request reached the echo server, because the certificate check failed before anything was
    // forwarded.
    EXPECT_EQ(echo.requests.load(), 0);

    setTrustedCertificates(certificate);
    const LayerAnswer trusted = sendLayerRequest(request, cookies);
    // Trust is reset at once, so later requests start without it.
    setTrustedCertificates({});
    ASSERT_TRUE(trusted.ok()) << trusted.error;
    // The echoed Referer keeps the https URL, which shows the scheme was not changed.
    EXPECT_TRUE(has(trusted.body, "Referer: " + request.url));
    EXPECT_EQ(echo.requests.load(), 1);
}
