#pragma once
// loadAdSlots: the AD and AD2 records read from the gateway and every slot's picture fetched,
// on the blocking pool, after the start. What it found comes back in one piece for the main
// window to show.

#include <QByteArray>
#include <QObject>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class QThreadPool;

namespace ql::ui {

class GatewayClients;

struct SlotFill {
    int slot = 0; // 1 to 24
    bool vacant = false; // past its expiry: the vacant look
    std::string link;
    QByteArray picture; // empty when it could not be fetched
};

struct SlotLoad {
    std::vector<SlotFill> fills; // slots whose entry had three parts
    std::string notice; // field 5 of AD (GBK); a message box when not empty
    bool adsRead = false; // the AD2 record was read: the board may open
};

class AdSlotLoader : public QObject {
    Q_OBJECT
public:
    AdSlotLoader(const GatewayClients &gateway, QThreadPool *pool, QObject *parent = nullptr);
    ~AdSlotLoader() override;

    // Starts the load; `clockText` is the remote clock the expiry is judged against (GBK).
    void start(const std::string &clockText);

signals:
    void loaded(const ql::ui::SlotLoad &load);

private:
    const GatewayClients &m_gateway;
    QThreadPool *m_pool;
    std::shared_ptr<std::atomic<bool>> m_closing;
};

} // namespace ql::ui
