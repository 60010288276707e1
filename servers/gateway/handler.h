#pragma once
// The gateway's request handling without sockets: a request in, a status, content type and
// body out, plus what the log line says about it. The HTTP side (common/httpserver.h) only moves
// bytes; tests drive this directly with their own clock.

#include "site.h"
#include "store.h"
#include "tokens.h"

#include "common/httpmessage.h"
#include "gateway/protocol.h"
#include "text/datetime.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ql::gateway {

using QueryArguments = servers::HttpFields;

struct Request {
    std::string_view method;
    std::string_view path; // decoded, without the query
    const QueryArguments &query;
    std::string_view body;
    std::string_view client; // the caller's address
    engine::text::DateTime now;
};

struct Answer {
    int status = 200;
    std::string contentType;
    std::string body;
    // For the log: what was asked ("GET a=5", "B", "D", "Z", "FILE"), which statement shape,
    // and how it ended.
    std::string kind;
    std::string shape;
    std::string result;
};

struct GatewayOptions {
    int requestKey;
    int responseKey;
    std::size_t maxBody = 64 * 1024;
    // Reverse proxies in front of the gateway: only from these addresses does X-Forwarded-For
    // name the client (anyone else could write any address there and dodge the per-address
    // limits).
    std::vector<std::string> trustedProxies = {};
};

using engine::gateway::kBadToken;
using engine::gateway::kBoardRule;
using engine::gateway::kDatabaseError;
using engine::gateway::kMalformed;
using engine::gateway::kNotAllowed;
using engine::gateway::Refusal;

class Gateway {
public:
    Gateway(Store &store, Tokens &tokens, const Site &site, GatewayOptions options);
    Answer handle(const Request &request);
    // The caller's address: the socket's peer, or, when the peer is a trusted proxy, the address
    // it appended last to X-Forwarded-For (when that is an address).
    std::string clientOf(const servers::HttpRequest &request) const;

private:
    Answer get(const Request &request);
    Answer post(const Request &request, bool primary);
    Answer file(const Request &request) const;

    Store &m_store;
    Tokens &m_tokens;
    const Site &m_site;
    GatewayOptions m_options;
};

// The handler as the HTTP side calls it at `now`: a body too large is refused unread, and no
// answer may be cached or have its type guessed.
servers::HttpAnswer serveHttp(Gateway &gateway, const servers::HttpRequest &request, const engine::text::DateTime &now);

// The date-time "?a=3" answers: 14 digits.
std::string clockText(const engine::text::DateTime &now);

} // namespace ql::gateway
