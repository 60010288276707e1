/*
 * Turns a socket-free request into an Answer that carries both the HTTP reply and the fields of
 * its log line. handle routes by path and method: GET or HEAD on either gateway path goes to get,
 * POST on them to post, any other GET or HEAD to the site's files, and anything else gets 405.
 * post decodes the body, redeems its token, checks the database name, matches the SQL and its
 * shape's path and access, runs it on a leased store connection and encodes the rows. serveHttp
 * wraps this for the HTTP layer.
 */
#include "handler.h"

#include "allowlist.h"
#include "runner.h"

#include "gateway/protocol.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdio>

namespace ql::gateway {
namespace {

namespace proto = engine::gateway;

constexpr std::string_view kText = "text/plain; charset=utf-8";

Answer textAnswer(int status, std::string body, std::string kind, std::string result)
{
    return {status, std::string(kText), std::move(body), std::move(kind), {}, std::move(result)};
}

// Protocol refusals still go out with HTTP 200: the refusal code is the body, and the note only
// lengthens the log's result field.
Answer refusal(int code, std::string kind, std::string shape, const std::string &note = {})
{
    Answer a = textAnswer(200, std::to_string(code), std::move(kind), std::to_string(code));
    a.shape = std::move(shape);
    if (!note.empty())
        a.result += " " + note;
    return a;
}

std::string argument(const QueryArguments &query, std::string_view name)
{
    return servers::fieldValue(query, name);
}

bool isAddress(const std::string &text)
{
    unsigned char bytes[16];
    // A 16-byte buffer fits either family; only text that parses as an IPv4 or IPv6 address
    // counts.
    return ::inet_pton(AF_INET, text.c_str(), bytes) == 1 || ::inet_pton(AF_INET6, text.c_str(), bytes) == 1;
}

} // namespace

std::string clockText(const engine::text::DateTime &now)
{
    // Year, month, day, hour, minute and second are packed with zero padding into 4+2+2+2+2+2 = 14
    // digits; 32 bytes leave room.
    char text[32];
    std::snprintf(
        text, sizeof text, "%04d%02d%02d%02d%02d%02d", now.year, now.month, now.day, now.hour, now.minute, now.second);
    return text;
}

Gateway::Gateway(Store &store, Tokens &tokens, const Site &site, GatewayOptions options)
    : m_store(store)
    , m_tokens(tokens)
    , m_site(site)
    , m_options(options)
{
}

Answer Gateway::handle(const Request &request)
{
    const bool primary = request.path == proto::kPrimaryPath;
    const bool gatewayPath = primary || request.path == proto::kSecondaryPath;
    const bool reading = request.method == "GET" || request.method == "HEAD";
    if (gatewayPath && reading)
        return get(request);
    if (gatewayPath && request.method == "POST")
        return post(request, primary);
    if (reading)
        return file(request);
    return textAnswer(405, "405 method not allowed\r\n", std::string(request.method), "405");
}

std::string Gateway::clientOf(const servers::HttpRequest &request) const
{
    const std::string peer(request.client);
    const auto &proxies = m_options.trustedProxies;
    // A peer not in the trusted list is the client itself, whatever its headers say.
    if (std::find(proxies.begin(), proxies.end(), peer) == proxies.end())
        return peer;
    // A header sent on several lines is one list (RFC 9110 §5.3): the proxy's own line comes
    // last, and reading only the first would let the client name itself.
    std::string forwarded;
    for (const auto &[name, value] : request.headers) {
        if (servers::sameName(name, "X-Forwarded-For"))
            forwarded += (forwarded.empty() ? "" : ",") + value;
    }
    // With header lines "a, b" and "c" the joined text is "a, b,c" and the entry after the last
    // comma is c; an empty or non-address last entry falls back to the peer.
    const std::size_t comma = forwarded.rfind(',');
    std::string last = comma == std::string::npos ? forwarded : forwarded.substr(comma + 1);
    last.erase(0, last.find_first_not_of(" \t"));
    last.erase(last.find_last_not_of(" \t") + 1);
    return isAddress(last) ? last : peer;
}

Answer Gateway::get(const Request &request)
{
    const std::string a = argument(request.query, "a");
    // Only the first 8 characters of a go into the log kind, so a long argument cannot stretch the
    // line.
    const std::string kind = "GET a=" + a.substr(0, 8);
    if (a == "3")
        return textAnswer(200, clockText(request.now), kind, "200");
    if (a == "4")
        return textAnswer(200, std::string(request.client), kind, "200");
    if (a == "5") {
        std::string token = m_tokens.issue(request.client, engine::text::toSeconds(request.now));
        // An empty token from issue is answered with 429 and no body.
        if (token.empty())
            return textAnswer(429, "", kind, "429 tokens");
        return textAnswer(200, std::move(token), kind, "200");
    }
    return textAnswer(400, std::to_string(kMalformed), kind, "400");
}

Answer Gateway::post(const Request &request, bool primary)
{
    if (request.body.size() > m_options.maxBody)
        return textAnswer(413, std::to_string(kMalformed), "POST", "413");
    const auto decoded = proto::decodeRequestBody(request.body, m_options.requestKey);
    if (!decoded)
        return refusal(kMalformed, "POST", {});
    const std::string kind(1, proto::kindLetter(decoded->kind));
    // The token is redeemed before any other check, so every later refusal comes after redeem has
    // run.
    if (!m_tokens.redeem(decoded->token, engine::text::toSeconds(request.now)))
        return refusal(kBadToken, kind, {});
    // A database name that is not the path's asks for something this path does not serve.
    if (decoded->database != (primary ? proto::kPrimaryDatabase : proto::kSecondaryDatabase))
        return refusal(kNotAllowed, kind, {}, "database");
    const auto statement = matchStatement(decoded->sql);
    if (!statement)
        return refusal(kNotAllowed, kind, {});
    const proto::ShapeForm &info = proto::shapeForm(statement->shape);
    const std::string shape(info.name);
    const proto::Access wanted
        = decoded->kind == proto::RequestKind::Execute ? proto::Access::Execute : proto::Access::Query;
    // A statement belongs to one path: its shape's path must match the one the request came in on,
    // and its access must match the request kind.
    if ((info.path == proto::GatewayPath::Primary) != primary)
        return refusal(kNotAllowed, kind, shape, "path");
    if (info.access != wanted)
        return refusal(kNotAllowed, kind, shape, "kind");

    Outcome outcome;
    {
        auto db = m_store.lease();
        outcome = runStatement(*db, *statement, RunContext {request.client, request.now});
    }
    if (outcome.refusal != 0)
        return refusal(outcome.refusal, kind, shape, outcome.note);

    if (info.access == proto::Access::Execute) {
        Answer a = textAnswer(200, "1", kind, "1");
        a.shape = shape;
        return a;
    }
    std::string body = proto::rowsAnswer(outcome.rows);
    // Only scrambled-query requests get their rows answer scrambled with the response key.
    if (decoded->kind == proto::RequestKind::ScrambledQuery)
        body = proto::scrambleAnswer(body, m_options.responseKey);
    Answer a = textAnswer(200, std::move(body), kind, "rows=" + std::to_string(outcome.rows.size()));
    a.shape = shape;
    return a;
}

Answer Gateway::file(const Request &request) const
{
    auto f = m_site.file(request.path);
    if (!f)
        return textAnswer(404, "404 not found\r\n", "FILE", "404");
    // For files the log's shape field holds the first 120 characters of the path.
    return {
        200, std::move(f->contentType), std::move(f->body), "FILE", std::string(request.path.substr(0, 120)), "200"};
}

servers::HttpAnswer serveHttp(Gateway &gateway, const servers::HttpRequest &request, const engine::text::DateTime &now)
{
    const std::string client = gateway.clientOf(request);
    // A body the HTTP layer flagged as too large is refused with 413 without calling handle.
    Answer a = request.bodyTooLarge
        ? textAnswer(413, std::to_string(kMalformed), std::string(request.method), "413")
        : gateway.handle(Request {request.method, request.path, request.query, request.body, client, now});
    servers::HttpAnswer out;
    out.status = a.status;
    out.contentType = std::move(a.contentType);
    out.body = std::move(a.body);
    out.headers = {{"Cache-Control", "no-store"}, {"X-Content-Type-Options", "nosniff"}};
    out.logText = a.kind + " " + (a.shape.empty() ? "-" : a.shape) + " " + a.result;
    return out;
}

} // namespace ql::gateway
