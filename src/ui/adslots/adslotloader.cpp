#include "ui/adslots/adslotloader.h"

#include "ui/common/failurelog.h"
#include "ui/common/workers.h"

namespace ql::ui {

AdSlotLoader::AdSlotLoader(const online::GatewayClients &gateway, QThreadPool *pool, QObject *parent)
    : QObject(parent)
    , m_gateway(gateway)
    , m_pool(pool)
    , m_closing(std::make_shared<std::atomic<bool>>(false))
{
}

AdSlotLoader::~AdSlotLoader()
{
    m_closing->store(true);
}

void AdSlotLoader::start(const std::string &clockText)
{
    runBlocking(
        m_pool, this,
        [client = online::AdSlotsClient(m_gateway.primary(m_closing.get()), m_gateway.cookies(), m_closing.get()),
            closing = m_closing, clockText] { return client.load(clockText); },
        [this](const SlotLoad &load) {
            for (const net::Failure &failure : load.failures)
                logFailure("ad slots", failure);
            emit loaded(load);
        },
        [this](const QString &what) {
            SlotLoad load;
            load.failures.push_back({net::FailureKind::NotRead, what.toStdString()});
            logFailure("ad slots", load.failures.back());
            emit loaded(load);
        });
}

} // namespace ql::ui
