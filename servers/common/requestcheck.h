#pragma once
// What both servers refuse in a request's head before any handler sees it: the shapes that let
// two readers of the same bytes (a proxy in front, the daemon here) disagree where a request
// ends, so that the bytes after it run as a request the proxy never saw, with headers
// (X-Forwarded-For) of the client's choosing. Pure: the HTTP side (httpserver.cpp) hands over the
// head as the daemon read it; fuzzers and tests call it without sockets.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ql::servers {

struct HeadField {
    std::string_view name;
    std::string_view value;
    // The line went on in the next one (obs-fold): the daemon joins such lines in ways that
    // change the field's name, so the HTTP side says so beside the field.
    bool folded = false;
};

struct HeadRefusal {
    int status; // 400, 414 or 501; the connection closes with the answer
    std::string why; // for the request log
};

// The longest request target taken.
inline constexpr std::size_t kMaxTargetBytes = 8 * 1024;

// `target` is the request line's target as sent (not decoded).
std::optional<HeadRefusal> headRefusal(std::string_view target, const std::vector<HeadField> &fields);

} // namespace ql::servers
