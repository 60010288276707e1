/*
 * Builds the draw feed's fetcher as a closure that GETs one URL through the HTTP client and turns
 * the result into a feed answer: the body of a 2xx reply, or a failure text that starts with the
 * URL. Every copy of the closure shares two pieces of state. The first is a deadline fixed once
 * when the fetcher is made. The second is a mutex-guarded set of hosts whose request timed out.
 * Each call checks the host set first and the deadline second, then sends the request, then
 * records a timeout before it reads the reply.
 */
#include "net/feedfetcher.h"

#include "net/httpclient.h"

#include "gateway/httprules.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

namespace ql::net {

engine::feed::Fetcher makeFeedFetcher(const std::atomic<bool> *cancel, FetchLimits limits)
{
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> deadline;
    // A zero or negative budget leaves the deadline empty, so each request keeps only its own time
    // limits.
    if (limits.budget.count() > 0)
        deadline = Clock::now() + limits.budget;
    // Hosts that let a request of this fetcher run out its time: one load asks a host for up to
    // three files, and a host that accepts and never answers must cost one time limit, not three.
    struct SilentHosts {
        std::mutex mutex;
        std::set<std::string> hosts;
    };
    // The shared_ptr lets every copy of the returned fetcher see the same set, and the mutex keeps
    // calls that run at the same time from racing on it.
    auto silent = std::make_shared<SilentHosts>();
    return [cancel, limits, deadline, silent](const std::string &url) {
        const auto parts = engine::gateway::urlParts(url);
        // The key joins host and port, so the same host on two ports counts as two hosts; for
        // example "feed.example" on port 80 becomes "feed.example:80".
        const std::string host = parts.host + ":" + std::to_string(parts.port);
        {
            const std::lock_guard lock(silent->mutex);
            if (silent->hosts.count(host))
                return engine::feed::FetchAnswer::failed(
                    url + ": not asked, " + host + " gave no answer to an earlier request");
        }
        HttpRequest request;
        request.url = url;
        request.cancel = cancel;
        request.timeout = limits.timeout;
        request.connectTimeout = limits.connectTimeout;
        request.maxBodyBytes = limits.maxBodyBytes;
        if (deadline) {
            // Rounding up keeps a remainder of 0.4 ms as 1 ms, so only a deadline that has truly
            // passed refuses the request.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
            if (left.count() <= 0)
                return engine::feed::FetchAnswer::failed(url + ": not asked, the time for all requests was spent");
            // Both limits shrink to what is left: with a 20000 ms timeout and 3000 ms left, the
            // request gets 3000 ms for the whole transfer and 3000 ms to connect.
            request.timeout = std::min(request.timeout, left);
            request.connectTimeout = std::min(request.connectTimeout, left);
        }
        HttpResponse r = httpRequest(request);
        // Only a timeout marks the host; a refused connection, a cancel or an oversized body
        // leaves it open to later requests.
        if (r.failure == HttpFailure::Timeout) {
            const std::lock_guard lock(silent->mutex);
            silent->hosts.insert(host);
        }
        if (r.success())
            return engine::feed::FetchAnswer(std::move(r.body));
        if (!r.ok())
            return engine::feed::FetchAnswer::failed(url + ": " + r.error);
        return engine::feed::FetchAnswer::failed(url + ": HTTP status " + std::to_string(r.status));
    };
}

} // namespace ql::net
