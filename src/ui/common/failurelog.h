#pragma once
// Online failures go to the program's log (qingluan.log, app/programlog.h) beside the windows'
// own fixed messages, which stay as they are: "board list: unreachable: gateway
// 127.0.0.1:18632: connection refused". The same reason is what a box shows behind its details
// button or a status behind its tool tip.

#include "net/failure.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace ql::ui {

// "board list: unreachable: gateway …": the line of the log and of a box's details.
inline QString failureReason(const char *what, const net::Failure &failure)
{
    return QString::fromUtf8(what) + QStringLiteral(": ") + QString::fromStdString(net::describe(failure));
}

inline void logFailure(const char *what, const net::Failure &failure)
{
    // A cancelled request is one its window gave up on: nobody waits for its reason.
    if (failure.kind != net::FailureKind::Cancelled)
        qWarning("%s", qPrintable(failureReason(what, failure)));
}

inline void logFailure(const char *what, const std::optional<net::Failure> &failure)
{
    if (failure)
        logFailure(what, *failure);
}

// The reasons of `failures` one a line, for a box's details or a tool tip; empty for none.
inline QString failureReasons(const char *what, const std::vector<net::Failure> &failures)
{
    QStringList lines;
    for (const net::Failure &failure : failures)
        if (failure.kind != net::FailureKind::Cancelled)
            lines.append(failureReason(what, failure));
    return lines.join(QLatin1Char('\n'));
}

inline QString failureReasons(const char *what, const std::optional<net::Failure> &failure)
{
    return failure ? failureReasons(what, std::vector<net::Failure> {*failure}) : QString();
}

} // namespace ql::ui
