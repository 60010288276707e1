#pragma once
// Online failures go to the log on stderr beside the windows' own fixed messages, which stay as
// they are: "board list: gateway 127.0.0.1:18632: connection refused".

#include "net/failure.h"

#include <QtGlobal>

#include <optional>

namespace ql::ui {

inline void logFailure(const char *what, const net::Failure &failure)
{
    // A cancelled request is one its window gave up on: nobody waits for its reason.
    if (failure.kind != net::FailureKind::Cancelled)
        qWarning("%s: %s", what, failure.text.c_str());
}

inline void logFailure(const char *what, const std::optional<net::Failure> &failure)
{
    if (failure)
        logFailure(what, *failure);
}

} // namespace ql::ui
