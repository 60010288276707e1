#include "net/feedfetcher.h"

#include "net/httpclient.h"

#include <algorithm>
#include <optional>

namespace ql::net {

engine::feed::Fetcher makeFeedFetcher(const std::atomic<bool> *cancel, FetchLimits limits)
{
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> deadline;
    if (limits.budget.count() > 0)
        deadline = Clock::now() + limits.budget;
    return [cancel, limits, deadline](const std::string &url) {
        HttpRequest request;
        request.url = url;
        request.cancel = cancel;
        request.timeout = limits.timeout;
        request.connectTimeout = limits.connectTimeout;
        request.maxBodyBytes = limits.maxBodyBytes;
        if (deadline) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
            if (left.count() <= 0)
                return engine::feed::FetchAnswer::failed(url + ": not asked, the time for all requests was spent");
            request.timeout = std::min(request.timeout, left);
            request.connectTimeout = std::min(request.connectTimeout, left);
        }
        HttpResponse r = httpRequest(request);
        if (r.success())
            return engine::feed::FetchAnswer(std::move(r.body));
        if (!r.ok())
            return engine::feed::FetchAnswer::failed(url + ": " + r.error);
        return engine::feed::FetchAnswer::failed(url + ": HTTP status " + std::to_string(r.status));
    };
}

} // namespace ql::net
