#include "ui/app/services.h"

#include "net/feedfetcher.h"

namespace ql::ui {

// The real services: each job's fetcher is the network feed fetcher with that job's cancel flag
// and budget, the clock is local time, and chat windows come from the system.
Services Services::real()
{
    Services s;
    s.fetchers = [](const std::atomic<bool> *cancel, std::chrono::milliseconds budget) {
        net::FetchLimits limits;
        limits.budget = budget;
        return net::makeFeedFetcher(cancel, limits);
    };
    s.clock = engine::text::localNow;
    s.chatWindows = platform::systemChatWindows();
    return s;
}

} // namespace ql::ui
