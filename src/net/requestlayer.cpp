#include "net/requestlayer.h"

#include "net/httpclient.h"

#include "gateway/httprules.h"

#include <algorithm>

namespace ql::net {

namespace gw = engine::gateway;

void CookieJar::store(const std::string &host, std::string name, std::string data)
{
    std::lock_guard lock(m_mutex);
    m_cookies[host][std::move(name)] = std::move(data);
}

std::string CookieJar::headerFor(const std::string &host) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_cookies.find(host);
    if (found == m_cookies.end() || found->second.empty())
        return {};
    std::string line = "Cookie: ";
    bool first = true;
    for (const auto &[name, data] : found->second) {
        if (!first)
            line += "; ";
        first = false;
        line += name + "=" + data.substr(0, data.find(';'));
    }
    return line;
}

namespace {

std::mutex g_trustMutex;
std::string g_trustedCertificates;

std::string trustedCertificates()
{
    std::lock_guard lock(g_trustMutex);
    return g_trustedCertificates;
}

// Header lines for the client: the completed text split at its line ends, without blanks.
void addLines(std::vector<std::string> &lines, std::string_view text)
{
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start)
            lines.emplace_back(text.substr(start, end - start));
        start = end + 2;
    }
}

} // namespace

LayerAnswer sendLayerRequest(const LayerRequest &request, CookieJar &cookies)
{
    if (!gw::isSentMethod(request.method))
        return {{}, HttpFailure::BadRequest, "method " + request.method + " is not sent"};
    const gw::UrlParts parts = gw::urlParts(request.url);
    HttpRequest http;
    // Only the scheme survives of the text before the host: the rest is the rules' reading.
    http.url = (parts.secure ? "https://" : "http://") + parts.host + ":" + std::to_string(parts.port) + parts.path;
    http.method = request.method;
    http.body = request.body;
    http.userAgent = std::string(gw::kUserAgent);
    http.timeout = request.timeout;
    http.connectTimeout = std::min<std::chrono::milliseconds>(request.timeout, http.connectTimeout);
    http.cancel = request.cancel;
    std::string proxy = request.proxy;
    proxy.erase(std::remove(proxy.begin(), proxy.end(), ' '), proxy.end());
    http.proxy = proxy;
    http.caFile = trustedCertificates();

    addLines(http.headers, gw::completeHeaders(request.extraHeaders, request.url, request.method, request.body));
    // Never an answer from a cache on the way.
    http.headers.emplace_back("Cache-Control: no-cache");
    http.headers.emplace_back("Pragma: no-cache");
    if (const std::string cookie = cookies.headerFor(parts.host); !cookie.empty())
        http.headers.push_back(cookie);
    if (request.method == "POST" && request.body.empty()) {
        // A POST without a body says nothing about one (the client would add both).
        http.headers.emplace_back("Content-Type:");
        http.headers.emplace_back("Content-Length:");
    }

    HttpResponse response = httpRequest(http);
    for (auto &[name, data] : gw::cookiesFromHeaders(response.rawHeaders))
        cookies.store(parts.host, std::move(name), std::move(data));
    // Error statuses are not looked at: their pages are answers like any other.
    if (!response.ok())
        return {{}, response.failure, std::move(response.error), response.status};
    return {std::move(response.body), HttpFailure::None, {}, response.status};
}

void setTrustedCertificates(std::string pemFile)
{
    std::lock_guard lock(g_trustMutex);
    g_trustedCertificates = std::move(pemFile);
}

std::string layerRequest(const LayerRequest &request, CookieJar &cookies)
{
    return sendLayerRequest(request, cookies).body;
}

} // namespace ql::net
