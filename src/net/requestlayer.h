#pragma once
// The program's own HTTP requests, to the gateway and its pages: the request layer's rules
// (engine/gateway/httprules.h) over the HTTP client. A request blocks its calling thread, a
// worker of the caller's (never the window's thread): a failure of any kind reads as an empty
// answer, with its kind and reason kept beside it for the log; an error page's body comes back
// like any other, and cookies the server sets are sent back to the same host.

#include "net/httpfailure.h"

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace ql::net {

// Cookies per host, shared by every thread that makes requests.
class CookieJar {
public:
    void store(const std::string &host, std::string name, std::string data);
    // The "Cookie:" header line for `host`, or "" when it has none. Only a cookie's value
    // travels back, not the attributes its data carries after ";".
    std::string headerFor(const std::string &host) const;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::map<std::string, std::string>> m_cookies;
};

struct LayerRequest {
    std::string url;
    std::string method; // "", "GET" or "POST"; anything else sends nothing
    std::string proxy; // "" (or only blanks): a direct connection
    std::string extraHeaders; // lines ending in "\r\n"
    std::string body; // with "POST"
    std::chrono::milliseconds timeout {90000};
    const std::atomic<bool> *cancel = nullptr; // ends a running request within a fraction of a second
};

struct LayerAnswer {
    std::string body; // "" when the request failed
    HttpFailure failure = HttpFailure::None;
    std::string error; // why it failed, in the system's or the client's words
    long status = 0; // the HTTP status, when an answer came
    bool ok() const { return failure == HttpFailure::None; }
};
LayerAnswer sendLayerRequest(const LayerRequest &request, CookieJar &cookies);

// The certificates (a PEM file) every https request trusts from now on instead of the system's
// store; "" (the start's) goes back to the system's. For tests, whose servers carry a
// certificate made on the spot.
void setTrustedCertificates(std::string pemFile);

// The answer's body bytes; "" when no request was made, it failed, timed out or was cancelled.
std::string layerRequest(const LayerRequest &request, CookieJar &cookies);

} // namespace ql::net
