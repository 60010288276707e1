#pragma once
// The start sequence's reads of the gateway (online/startreads.h), in their order: the server's
// clock, the AD record's pages and latest version, and the start configuration of record id=1.
// Each read runs on the blocking pool and hands what it found to the UI thread; a gateway that
// cannot be reached yields nothing, its reason goes to the log and out by failed(), and the
// start goes on. All
// reads together get a few seconds: a gateway that accepts and never answers cannot hold the
// start window.

#include "online/gatewayclients.h"
#include "online/startreads.h"

#include "gateway/remoteconfig.h"
#include "text/datetime.h"

#include <QFuture>
#include <QObject>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QThreadPool;

namespace ql::ui {

class RemoteStart : public QObject {
    Q_OBJECT
public:
    RemoteStart(
        const online::GatewayClients &gateway, QThreadPool *pool, engine::text::Clock clock, QObject *parent = nullptr);
    ~RemoteStart() override;

    // The futures end once the answer has been handed on (or the read gave up).
    QFuture<void> readClock();
    QFuture<void> readPages(std::function<void(const engine::gateway::AdRecord &)> read);
    QFuture<void> readConfig(std::function<void(const engine::gateway::StartConfig &)> read);

    // The remote clock (GBK), the local one until the gateway's has been read.
    const std::string &clockText() const { return m_clockText; }

    static constexpr std::chrono::seconds kBudget {8};

signals:
    // A read failed; `reason` says which and why, for behind the start window's status.
    void failed(const QString &reason);

private:
    // The reads of one stage, sharing the budget of all of them. They point at m_giveUp, so every
    // read's work holds a share of that flag for as long as it runs.
    online::StartReads reads();
    void report(const char *what, const net::Failure &failure);
    template <typename Record>
    QFuture<void> readRecord(const char *what, std::function<net::Fetched<Record>(const online::StartReads &)> read,
        std::function<void(const Record &)> handOn);

    const online::GatewayClients &m_gateway;
    QThreadPool *m_pool;
    engine::text::Clock m_clock;
    std::string m_clockText;
    std::shared_ptr<std::atomic<bool>> m_giveUp;
    bool m_budgetStarted = false;
};

} // namespace ql::ui
