#pragma once
// The client of the maker's gateway: the server's clock and the caller's address, and SQL
// statements sent with a fresh one-use token, escaped and scrambled, with their answers read
// back. Every call blocks its calling thread (a worker) until the answer or a failure; a
// failure reads as an empty answer (0 rows, result 0), as the callers expect, and says why
// beside it, as does a refusal the gateway answers. Each query returns its own rows, so calls
// from different threads never see each other's.

#include "net/failure.h"
#include "net/requestlayer.h"

#include "gateway/protocol.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ql::net {

struct GatewayEndpoint {
    std::string url; // the gateway script, e.g. "http://127.0.0.1:18632/SSC/REved2.asp"
    std::string database; // the database name the script serves
    int requestKey = engine::gateway::kDefaultRequestKey;
    int responseKey = engine::gateway::kDefaultResponseKey;
};

class RemoteGateway {
public:
    // `cookies` is shared with the program's other requests; `cancel` (may be null) outlives
    // the gateway and ends a running request.
    RemoteGateway(
        GatewayEndpoint endpoint, std::shared_ptr<CookieJar> cookies, const std::atomic<bool> *cancel = nullptr);

    const GatewayEndpoint &endpoint() const { return m_endpoint; }
    // Each request's limit; the start reads keep it short, so that a gateway that accepts and
    // never answers cannot hold the start window.
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    // Bounds the whole conversation of this client (and its copies) from now on: every request
    // ends by then, and none starts after it, so a gateway that accepts and drips its answers
    // cannot hold the caller past `limit` however many requests the conversation has. The
    // failure says "no answer within …".
    void setOverallLimit(std::chrono::milliseconds limit);
    // An answer whose HTTP status is not 200 is a failure naming the status, not a page to
    // read (the command line's reading; the program reads error pages as answers).
    void setStatusChecked(bool checked) { m_statusChecked = checked; }

    // "?a=3": the server's current date-time text.
    Reply<std::string> serverTime() const;
    // "?a=4": the caller's address as the server sees it.
    Reply<std::string> clientAddress() const;

    // Kind B: the rows of a query (GBK), or a negative result from the server (a refusal).
    Reply<engine::gateway::QueryAnswer> query(std::string_view sql, std::string_view kindText = "2") const;
    // Kind D: the same, with the answer scrambled on the way.
    Reply<engine::gateway::QueryAnswer> queryScrambled(std::string_view sql, std::string_view kindText = "2") const;
    // Kind Z: a statement without rows; 1 means done, a negative number is a refusal.
    Reply<long long> execute(std::string_view sql, std::string_view kindText = "2") const;

    // A failure of this gateway, in the log's words: "gateway HOST:PORT: " + `what`.
    Failure failure(FailureKind kind, std::string_view what) const;

private:
    Reply<std::string> get(std::string_view query) const;
    Reply<std::string> post(engine::gateway::RequestKind kind, std::string_view sql, std::string_view kindText) const;
    Reply<std::string> send(LayerRequest request) const;
    std::string overdueText() const;
    Reply<engine::gateway::QueryAnswer> rows(
        engine::gateway::RequestKind kind, std::string_view sql, std::string_view kindText) const;
    std::optional<Failure> refusal(long long result, const std::string &aside) const;

    GatewayEndpoint m_endpoint;
    std::shared_ptr<CookieJar> m_cookies;
    const std::atomic<bool> *m_cancel;
    std::chrono::milliseconds m_timeout {LayerRequest {}.timeout};
    std::chrono::milliseconds m_limit {0};
    std::optional<std::chrono::steady_clock::time_point> m_deadline;
    bool m_statusChecked = false;
};

} // namespace ql::net
