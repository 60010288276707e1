#pragma once
// The program's HTTP client (libcurl). One call is one blocking request on the calling
// thread, with its own curl handle, so any number of threads may call it at once. Every
// request ends: a total time limit, a connect limit, a cap on the body and a cancel flag that
// the transfer checks while it runs. Only http and https are spoken, also across redirects.
//
// Cookies are not kept here: the request layer (requestlayer.h) keeps them per host and sends
// them as a header line.

#include "net/httpfailure.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace ql::net {

struct HttpRequest {
    std::string url;
    std::string method = "GET"; // "GET" or "POST"; "" counts as "GET"
    std::vector<std::string> headers; // extra lines "Name: value"
    std::string body; // sent with "POST"
    std::string proxy; // "" = direct, also when the environment names a proxy
    std::string userAgent = "qingluan";
    std::chrono::milliseconds timeout {20000}; // whole request
    std::chrono::milliseconds connectTimeout {10000}; // connection set-up
    std::size_t maxBodyBytes = 8 * 1024 * 1024;
    bool followRedirects = true;
    // The certificates (PEM) https trusts instead of the system's store; "" = the system's.
    // The server's certificate is always checked: no setting turns that off.
    std::string caFile;
    const std::atomic<bool> *cancel = nullptr; // seen within about 100 ms
};

struct HttpResponse {
    HttpFailure failure = HttpFailure::None;
    long status = 0; // HTTP status when an answer came
    std::string body; // empty on failure; an error page's body otherwise
    std::string rawHeaders; // header lines of the last answer, "\r\n" separated
    std::string error; // what failed, for logs and tests

    bool ok() const { return failure == HttpFailure::None; }
    bool success() const { return ok() && status >= 200 && status < 300; }
};

HttpResponse httpRequest(const HttpRequest &request);

// GET with the default limits; the body of a 2xx answer, "" for anything else.
std::string fetchBody(const std::string &url, const std::atomic<bool> *cancel = nullptr);

} // namespace ql::net
