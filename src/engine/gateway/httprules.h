#pragma once
// The rules of the program's own HTTP requests (to the gateway and its pages) that need no
// socket: how a URL is split, which headers a request gets, and which cookies an answer sets.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ql::engine::gateway {

inline constexpr std::string_view kUserAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
inline constexpr int kDefaultTimeoutSeconds = 90;

struct UrlParts {
    std::string host; // lower case
    int port = 80;
    std::string path; // with its query; "/" when the URL has none
    bool secure = false; // "https://": spoken over TLS
};

// The URL is expected to begin with "http://" (in any case). The host part ends at the first
// "/" after the prefix; the host is that part up to its first ":", the port the number after
// it (80 when there is none); the path runs from the first "/" after the host (looked for
// after the prefix) to the end. A URL beginning with "https://" splits the same way, with 443
// as its default port; any other text is read as if "http://" came before it.
UrlParts urlParts(std::string_view url);

// The extra header text (lines ending in "\r\n") completed with Accept, Referer (the URL) and
// Accept-Language unless it names them already (in any letter case), and with Content-Type
// and Content-Length for a POST that has a body.
std::string completeHeaders(
    std::string_view extra, std::string_view url, std::string_view method, std::string_view body);

// Whether a method text is one the layer sends: empty, "GET" or "POST".
bool isSentMethod(std::string_view method);

// The cookies of an answer's raw header lines: for each line holding "Set-Cookie: ", the text
// after its first 12 characters split at the first "=" into name and data.
std::vector<std::pair<std::string, std::string>> cookiesFromHeaders(std::string_view rawHeaders);

} // namespace ql::engine::gateway
