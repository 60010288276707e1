/*
 * Talks to a remote gateway script through the request layer, using the shared cookie jar and
 * cancel flag. GET calls append a query to the endpoint URL. Each post first fetches a token with
 * a GET, then builds a POST body from the endpoint's database and keys with a random offset. send
 * is the single path to the network. It applies the optional overall deadline, judges the HTTP
 * status, and turns every failure into a Failure prefixed with the gateway's host and port. rows
 * and execute read the answer text, even an empty one, and turn a negative result into a refusal.
 */
#include "net/remotegateway.h"

#include "gateway/httprules.h"

#include <random>

namespace ql::net {

namespace gw = engine::gateway;

RemoteGateway::RemoteGateway(
    GatewayEndpoint endpoint, std::shared_ptr<CookieJar> cookies, const std::atomic<bool> *cancel)
    : m_endpoint(std::move(endpoint))
    , m_cookies(std::move(cookies))
    , m_cancel(cancel)
{
}

// The URL is parsed again on each call, so the prefix always matches the endpoint in use.
Failure RemoteGateway::failure(FailureKind kind, std::string_view what) const
{
    const gw::UrlParts parts = gw::urlParts(m_endpoint.url);
    return {kind, "gateway " + parts.host + ":" + std::to_string(parts.port) + ": " + std::string(what)};
}

// The deadline counts from this call, and copies of the client made afterwards carry the same
// deadline.
void RemoteGateway::setOverallLimit(std::chrono::milliseconds limit)
{
    m_limit = limit;
    m_deadline = std::chrono::steady_clock::now() + limit;
}

std::string RemoteGateway::overdueText() const
{
    const auto ms = m_limit.count();
    // A limit of 15000 ms reads "15 s", and 1500 ms reads "1500 ms".
    return "no answer within " + (ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms");
}

Reply<std::string> RemoteGateway::send(LayerRequest request) const
{
    bool cutByDeadline = false;
    if (m_deadline) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*m_deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return {{}, failure(FailureKind::Unreachable, overdueText())};
        // When the time left is no more than the request's own limit, a timeout is blamed on the
        // overall limit: with a 90000 ms timeout and 5000 ms left, the request gets 5000 ms, and a
        // timeout reports "no answer within" the overall limit.
        cutByDeadline = left <= request.timeout;
        request.timeout = std::min(request.timeout, left);
    }
    LayerAnswer answer = sendLayerRequest(request, *m_cookies);
    if (answer.ok()) {
        // Only 200 counts as a plain answer; any other status, 2xx included, becomes a failure or
        // a note beside the body.
        if (answer.status == 200)
            return {std::move(answer.body), std::nullopt};
        const std::string status = "HTTP status " + std::to_string(answer.status);
        if (m_statusChecked)
            return {{}, failure(FailureKind::NotRead, status)};
        // The error page is read as an answer; its status is what a reading that fails needs.
        return {std::move(answer.body), std::nullopt, status};
    }
    if (answer.failure == HttpFailure::Timeout && cutByDeadline)
        return {{}, failure(FailureKind::Unreachable, overdueText())};
    // Any failure other than a cancel, including a bad request or an oversized body, is reported
    // as Unreachable.
    const FailureKind kind
        = answer.failure == HttpFailure::Cancelled ? FailureKind::Cancelled : FailureKind::Unreachable;
    return {{}, failure(kind, answer.error)};
}

std::optional<Failure> RemoteGateway::refusal(long long result, const std::string &aside) const
{
    if (result >= 0)
        return std::nullopt;
    // For example, -2 gives "refused with -2 (" plus the name the rules give it, then ")", with
    // the earlier note appended after "after".
    std::string text = "refused with " + std::to_string(result) + " (" + std::string(gw::refusalName(result)) + ")";
    if (!aside.empty())
        text += " after " + aside;
    return failure(FailureKind::Refused, text);
}

Reply<std::string> RemoteGateway::get(std::string_view query) const
{
    LayerRequest request;
    // The query is appended to the URL as it stands, with no encoding.
    request.url = m_endpoint.url + std::string(query);
    request.method = "GET";
    request.cancel = m_cancel;
    request.timeout = m_timeout;
    return send(request);
}

Reply<std::string> RemoteGateway::serverTime() const
{
    return get("?a=3");
}

Reply<std::string> RemoteGateway::clientAddress() const
{
    return get("?a=4");
}

Reply<std::string> RemoteGateway::post(gw::RequestKind kind, std::string_view sql, std::string_view kindText) const
{
    // A token that could not be fetched travels empty, as the protocol has it; the gateway then
    // refuses, or the post fails for the same reason.
    const Reply<std::string> tokenReply = get("?a=5");
    const std::string &token = tokenReply.value;
    // A fresh offset for every request, so equal statements never look alike on the wire.
    thread_local std::mt19937 rng(std::random_device {}());
    // uniform_int_distribution includes both ends, so the lowest and the highest offsets can both
    // be drawn.
    std::uniform_int_distribution<int> offsets(gw::lowestOffset(), gw::highestOffset(m_endpoint.requestKey));
    LayerRequest request;
    request.url = m_endpoint.url;
    request.method = "POST";
    request.cancel = m_cancel;
    request.timeout = m_timeout;
    request.body
        = gw::requestBody(kind, m_endpoint.database, sql, token, kindText, m_endpoint.requestKey, offsets(rng));
    Reply<std::string> answer = send(request);
    // A post that failed on its own has its own reason; one the gateway answered has the
    // fetch's beside it.
    if (!tokenReply.ok() && answer.ok()) {
        const std::string fetch = "token fetch: " + tokenReply.failure->text;
        answer.aside = answer.aside.empty() ? fetch : answer.aside + ", " + fetch;
    }
    return answer;
}

Reply<gw::QueryAnswer> RemoteGateway::rows(gw::RequestKind kind, std::string_view sql, std::string_view kindText) const
{
    const Reply<std::string> answer = post(kind, sql, kindText);
    // A failed post's value is empty but is still read, so the reply carries an empty answer
    // together with the post's failure.
    Reply<gw::QueryAnswer> reply {kind == gw::RequestKind::ScrambledQuery
            ? gw::readScrambledAnswer(answer.value, m_endpoint.responseKey)
            : gw::readQueryAnswer(answer.value),
        answer.failure, answer.aside};
    // The refusal check runs only on a reply that is still ok, so a transport failure is never
    // replaced by a refusal.
    if (reply.ok())
        reply.failure = refusal(reply.value.result, reply.aside);
    return reply;
}

Reply<gw::QueryAnswer> RemoteGateway::query(std::string_view sql, std::string_view kindText) const
{
    return rows(gw::RequestKind::Query, sql, kindText);
}

Reply<gw::QueryAnswer> RemoteGateway::queryScrambled(std::string_view sql, std::string_view kindText) const
{
    return rows(gw::RequestKind::ScrambledQuery, sql, kindText);
}

Reply<long long> RemoteGateway::execute(std::string_view sql, std::string_view kindText) const
{
    const Reply<std::string> answer = post(gw::RequestKind::Execute, sql, kindText);
    // Same reading as rows: the answer text gives the result number, and a negative number becomes
    // a refusal that carries the aside.
    Reply<long long> reply {gw::readExecuteAnswer(answer.value), answer.failure, answer.aside};
    if (reply.ok())
        reply.failure = refusal(reply.value, reply.aside);
    return reply;
}

} // namespace ql::net
