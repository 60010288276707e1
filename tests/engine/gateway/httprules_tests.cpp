/*
 * Checks the gateway's HTTP helpers against fixed inputs. urlParts must split a URL into a
 * lower-cased host, a port, a path and a TLS flag. completeHeaders must add default request
 * headers only when they are absent. isSentMethod must check the method with letter case
 * mattering, and cookiesFromHeaders must take a name and value from each Set-Cookie line. Each
 * test stands alone and shares no state.
 */
#include "gateway/httprules.h"

#include <gtest/gtest.h>

using namespace ql::engine::gateway;

TEST(GatewayHttpRules, UrlParts)
{
    // One URL and the parts it must give; secure defaults to false, so only the https rows set it.
    struct Case {
        const char *url;
        const char *host;
        int port;
        const char *path;
        bool secure = false;
    };
    // Ports fall back to 80 for http or a bare host and to 443 for https. A query that itself
    // holds a URL must stay whole in the path, so the split has to stop at the first slash after
    // the host.
    const Case cases[] = {
        {"http://Gate.Example:8080/SSC/REved2.asp?a=5", "gate.example", 8080, "/SSC/REved2.asp?a=5"},
        {"HTTP://127.0.0.1/x", "127.0.0.1", 80, "/x"},
        {"http://host.example", "host.example", 80, "/"},
        {"http://host.example:81", "host.example", 81, "/"},
        {"host.example/a/b", "host.example", 80, "/a/b"},
        {"http://h/p?q=http://other/", "h", 80, "/p?q=http://other/"},
        // TLS: the scheme is kept, and without a port it is TLS's own.
        {"https://Gate.Example/SSC/REved2.asp", "gate.example", 443, "/SSC/REved2.asp", true},
        {"HTTPS://127.0.0.1:8443/pic/1.gif", "127.0.0.1", 8443, "/pic/1.gif", true},
        {"https://h", "h", 443, "/", true},
        {"https://tp/p?q=https://x/", "tp", 443, "/p?q=https://x/", true},
        // Another scheme is no prefix: the text before its first "/" is the host part.
        {"ftp://h/x", "ftp", 0, "//h/x"},
    };
    // The URL is streamed into each failure message so that a failing row can be told apart from
    // the others.
    for (const Case &c : cases) {
        const UrlParts parts = urlParts(c.url);
        EXPECT_EQ(parts.host, c.host) << c.url;
        EXPECT_EQ(parts.port, c.port) << c.url;
        EXPECT_EQ(parts.path, c.path) << c.url;
        EXPECT_EQ(parts.secure, c.secure) << c.url;
    }
}

TEST(GatewayHttpRules, HeadersAreCompletedOnce)
{
    const std::string url = "http://h/p";
    // With no headers given and a GET, the result must hold the accept line, a Referer equal to
    // the URL and the language line, but no Content- header.
    const std::string plain = completeHeaders("", url, "GET", "");
    EXPECT_NE(plain.find("Accept: image/gif"), std::string::npos);
    EXPECT_NE(plain.find("Referer: http://h/p\r\n"), std::string::npos);
    EXPECT_NE(plain.find("Accept-Language: zh-cn\r\n"), std::string::npos);
    EXPECT_EQ(plain.find("Content-"), std::string::npos);

    // Named already, in any letter case: not added again.
    const std::string own
        = completeHeaders("accept: text/plain\r\nREFERER: x\r\naccept-language: en\r\n", url, "GET", "");
    // The expected result is the input unchanged, byte for byte, with its own letter case kept.
    EXPECT_EQ(own, "accept: text/plain\r\nREFERER: x\r\naccept-language: en\r\n");

    // Only a POST with a body says what it sends.
    EXPECT_EQ(completeHeaders("", url, "POST", "").find("Content-"), std::string::npos);
    const std::string post = completeHeaders("", url, "POST", "a=B&m=123");
    // Content-Length counts the body's bytes: "a=B&m=123" is 9 characters.
    EXPECT_NE(post.find("Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 9\r\n"), std::string::npos);

    // An empty method counts as sent, as POST does, while PUT and a lower-case get do not, so
    // letter case matters here.
    EXPECT_TRUE(isSentMethod(""));
    EXPECT_TRUE(isSentMethod("POST"));
    EXPECT_FALSE(isSentMethod("PUT"));
    EXPECT_FALSE(isSentMethod("get"));
}

TEST(GatewayHttpRules, EverySetCookieLineIsACookie)
{
    // Two Set-Cookie lines sit around a Server line. The value is everything after the first "=",
    // so attributes such as "; path=/" and a second "=" stay in it.
    const auto cookies = cookiesFromHeaders("HTTP/1.1 200 OK\r\nSet-Cookie: a=1; path=/\r\nServer: x\r\n"
                                            "Set-Cookie: session=xyz=2\r\n\r\n");
    ASSERT_EQ(cookies.size(), 2u);
    EXPECT_EQ(cookies[0], (std::pair<std::string, std::string> {"a", "1; path=/"}));
    EXPECT_EQ(cookies[1], (std::pair<std::string, std::string> {"session", "xyz=2"}));
    // A header block with no Set-Cookie line gives an empty list.
    EXPECT_TRUE(cookiesFromHeaders("HTTP/1.1 200 OK\r\n").empty());
}
