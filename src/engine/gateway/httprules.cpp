/*
 * Splits URLs, completes request headers and reads Set-Cookie lines, all on plain text. Letter
 * case is ignored by lowering both sides before comparing. urlParts picks the scheme prefix first,
 * then cuts the host and port from the part before the next "/", then finds the path after the
 * host.
 */
#include "gateway/httprules.h"

#include "text/number.h"

#include <algorithm>
#include <cctype>

namespace ql::engine::gateway {
namespace {

char lower(char c)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

std::string lowered(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), lower);
    return out;
}

bool containsNoCase(std::string_view text, std::string_view what)
{
    return lowered(text).find(lowered(what)) != std::string::npos;
}

constexpr std::string_view kPrefix = "http://";
constexpr std::string_view kSecurePrefix = "https://";

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    // Only the text is lowered, so `prefix` must already be lower case; both constants are.
    return text.size() >= prefix.size() && lowered(text.substr(0, prefix.size())) == prefix;
}

} // namespace

UrlParts urlParts(std::string_view url)
{
    UrlParts parts;
    parts.secure = startsWithNoCase(url, kSecurePrefix);
    // When there is no prefix, the host part starts at index 0.
    const std::size_t prefixSize = parts.secure ? kSecurePrefix.size()
        : startsWithNoCase(url, kPrefix)        ? kPrefix.size()
                                                : 0;
    const std::size_t hostEnd = url.find('/', prefixSize);
    const std::string_view hostPart
        = url.substr(prefixSize, hostEnd == std::string_view::npos ? std::string_view::npos : hostEnd - prefixSize);
    // 443 is set before the colon is read, so an explicit port still overrides it.
    if (parts.secure)
        parts.port = 443;
    const std::size_t colon = hostPart.find(':');
    parts.host = lowered(hostPart.substr(0, colon));
    if (colon != std::string_view::npos)
        parts.port = static_cast<int>(std::clamp<long long>(text::textToWhole(hostPart.substr(colon + 1)), 0, 65535));
    // The host is looked for after the prefix: a host such as "h" or "tp" also occurs in
    // "http://", and the path would then start at the prefix's own slashes.
    const std::size_t from = prefixSize;
    const std::size_t hostAt = lowered(url).find(parts.host, from);
    const std::size_t slash = url.find('/', hostAt == std::string::npos ? from : hostAt);
    parts.path = slash == std::string_view::npos ? std::string("/") : std::string(url.substr(slash));
    return parts;
}

std::string completeHeaders(
    std::string_view extra, std::string_view url, std::string_view method, std::string_view body)
{
    std::string headers(extra);
    // Each test includes ": " so that "Accept-Language: " in the extra text does not count as an
    // Accept header.
    if (!containsNoCase(extra, "Accept: "))
        headers += "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
                   "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*\r\n";
    if (!containsNoCase(extra, "Referer: "))
        headers += "Referer: " + std::string(url) + "\r\n";
    if (!containsNoCase(extra, "Accept-Language: "))
        headers += "Accept-Language: zh-cn\r\n";
    if (method == "POST" && !body.empty()) {
        headers += "Content-Type: application/x-www-form-urlencoded\r\n";
        // Content-Length is the body's size in bytes.
        headers += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    }
    return headers;
}

bool isSentMethod(std::string_view method)
{
    return method.empty() || method == "GET" || method == "POST";
}

std::vector<std::pair<std::string, std::string>> cookiesFromHeaders(std::string_view raw)
{
    std::vector<std::pair<std::string, std::string>> cookies;
    constexpr std::string_view kSetCookie = "Set-Cookie: ";
    // The marker test is case-sensitive; an answer without it returns no cookies before any line
    // is split.
    if (raw.find(kSetCookie) == std::string_view::npos)
        return cookies;
    std::size_t start = 0;
    // Lines are split at "\r\n"; the text after the last break is read as the final line.
    while (start <= raw.size()) {
        std::size_t end = raw.find("\r\n", start);
        const std::string_view line
            = raw.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // The cookie text is cut at character 12 of the line, wherever the marker stood in it.
        if (line.find(kSetCookie) != std::string_view::npos && line.size() > kSetCookie.size()) {
            const std::string_view cookie = line.substr(kSetCookie.size());
            const std::size_t eq = cookie.find('=');
            // A cookie without "=" gets the whole text as its name and empty data. Attributes stay
            // in the data: "Set-Cookie: id=7; path=/" gives ("id", "7; path=/").
            cookies.emplace_back(std::string(cookie.substr(0, eq)),
                eq == std::string_view::npos ? std::string() : std::string(cookie.substr(eq + 1)));
        }
        if (end == std::string_view::npos)
            break;
        start = end + 2;
    }
    return cookies;
}

} // namespace ql::engine::gateway
