#pragma once
// What our servers' request handlers see and give back, without sockets: the HTTP side
// (httpserver.h) fills a request from the wire and writes the answer, so handlers, their tests
// and fuzzers need no network library.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ql::servers {

// Names and values in the order they came; a name may come more than once.
using HttpFields = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string_view method;
    std::string_view path; // decoded, without the query
    const HttpFields &query; // decoded arguments
    const HttpFields &headers;
    std::string_view body;
    std::string_view client; // the caller's address
    // The body was (or was announced as) larger than the server takes: `body` is empty, and
    // the answer is given without reading it.
    bool bodyTooLarge = false;
};

struct HttpAnswer {
    int status = 200;
    std::string contentType;
    std::string body;
    HttpFields headers;
    // An answer of unknown length, sent in chunks: fills at most `room` bytes and says how many;
    // 0 ends it. Used in place of `body` when set.
    std::function<std::size_t(char *buffer, std::size_t room)> stream;
    // What the request log says about this request (empty: no log line).
    std::string logText;
};

// Header names compare without case.
inline bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char x = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        const char y = (b[i] >= 'A' && b[i] <= 'Z') ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y)
            return false;
    }
    return true;
}

// The first value of `name`, or an empty text; header names compare without case.
inline std::string fieldValue(const HttpFields &fields, std::string_view name, bool anyCase = false)
{
    for (const auto &[key, value] : fields)
        if (anyCase ? sameName(key, name) : key == name)
            return value;
    return {};
}

inline std::string headerValue(const HttpRequest &request, std::string_view name)
{
    return fieldValue(request.headers, name, true);
}

inline std::string argumentValue(const HttpRequest &request, std::string_view name)
{
    return fieldValue(request.query, name);
}

} // namespace ql::servers
