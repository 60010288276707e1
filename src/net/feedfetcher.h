#pragma once
// The draw feed's fetcher over the HTTP client: GET, the body of a 2xx answer, or the failure
// with its reason. The feed reads answers positionally, so an error page counts as no answer.

#include "feed/historyload.h"

#include <atomic>
#include <chrono>
#include <cstddef>

namespace ql::net {

struct FetchLimits {
    std::chrono::milliseconds timeout {20000};
    std::chrono::milliseconds connectTimeout {10000};
    std::size_t maxBodyBytes = 8 * 1024 * 1024;
    // All requests of one fetcher together, counted from its creation; 0: no such bound. A
    // source that accepts and never answers then costs this much in all, not a timeout per
    // request; once it is spent, further requests fail at once.
    std::chrono::milliseconds budget {0};
};

// `cancel` (may be null) must outlive the fetcher; a set flag ends a running request. A host
// that let one request run out its time is not asked again by the same fetcher: its later
// requests fail at once, saying so.
engine::feed::Fetcher makeFeedFetcher(const std::atomic<bool> *cancel = nullptr, FetchLimits limits = {});

} // namespace ql::net
