#pragma once
// loadAdSlots: the ad slots client run on the blocking pool after the start. What it found
// comes back in one piece for the main window to show; what went wrong goes to the log, and
// comes back with it for the window's message.

#include "online/adslotsclient.h"
#include "online/gatewayclients.h"

#include <QObject>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class QThreadPool;

namespace ql::ui {

using online::SlotFill;
using online::SlotLoad;

class AdSlotLoader : public QObject {
    Q_OBJECT
public:
    AdSlotLoader(const online::GatewayClients &gateway, QThreadPool *pool, QObject *parent = nullptr);
    ~AdSlotLoader() override;

    // Starts the load; `clockText` is the remote clock the expiry is judged against (GBK).
    void start(const std::string &clockText);

signals:
    void loaded(const ql::ui::SlotLoad &load);

private:
    const online::GatewayClients &m_gateway;
    QThreadPool *m_pool;
    std::shared_ptr<std::atomic<bool>> m_closing;
};

} // namespace ql::ui
