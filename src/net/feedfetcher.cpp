#include "net/feedfetcher.h"

#include "net/httpclient.h"

namespace ql::net {

engine::feed::Fetcher makeFeedFetcher(const std::atomic<bool> *cancel, FetchLimits limits)
{
    return [cancel, limits](const std::string &url) {
        HttpRequest request;
        request.url = url;
        request.cancel = cancel;
        request.timeout = limits.timeout;
        request.connectTimeout = limits.connectTimeout;
        request.maxBodyBytes = limits.maxBodyBytes;
        HttpResponse r = httpRequest(request);
        return r.success() ? std::move(r.body) : std::string();
    };
}

} // namespace ql::net
