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
                return std::string();
            request.timeout = std::min(request.timeout, left);
            request.connectTimeout = std::min(request.connectTimeout, left);
        }
        HttpResponse r = httpRequest(request);
        return r.success() ? std::move(r.body) : std::string();
    };
}

} // namespace ql::net
