#pragma once
// What the windows reach the outside world with. The program uses the real ones; tests replace
// the parts they fake.

#include "platform/chat/chatwindows.h"

#include "feed/historyload.h"
#include "text/datetime.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace ql::ui {

struct Services {
    // Makes the fetcher of one job. `cancel` outlives the fetcher and cuts its requests short;
    // `budget` (0: none) bounds all its requests together.
    using FetcherFactory
        = std::function<engine::feed::Fetcher(const std::atomic<bool> *cancel, std::chrono::milliseconds budget)>;

    FetcherFactory fetchers;
    engine::text::Clock clock;
    // The desktop's chat windows; none unless set.
    std::shared_ptr<platform::ChatWindows> chatWindows = platform::noChatWindows();

    // The HTTP client, the machine's clock and the desktop's chat windows.
    static Services real();
};

} // namespace ql::ui
