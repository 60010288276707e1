#include "ui/startwindow/remotestart.h"

#include "ui/app/gatewayclients.h"
#include "ui/common/workers.h"

#include "gateway/statements.h"

#include <QTimer>

namespace ql::ui {

namespace gw = engine::gateway;

namespace {

// One request may use what is left of the budget, never more.
constexpr std::chrono::seconds kRequestTimeout = RemoteStart::kBudget;

void warn(const char *what, const QString &why)
{
    qWarning("start read of %s failed: %s", what, qPrintable(why));
}

} // namespace

RemoteStart::RemoteStart(const GatewayClients &gateway, QThreadPool *pool, engine::text::Clock clock, QObject *parent)
    : QObject(parent)
    , m_gateway(gateway)
    , m_pool(pool)
    , m_clock(std::move(clock))
    , m_clockText(engine::text::formatDateTimeText(m_clock()))
    , m_giveUp(std::make_shared<std::atomic<bool>>(false))
{
}

RemoteStart::~RemoteStart()
{
    m_giveUp->store(true);
}

net::RemoteGateway RemoteStart::gateway()
{
    if (!m_budgetStarted) {
        m_budgetStarted = true;
        QTimer::singleShot(kBudget, this, [giveUp = m_giveUp] { giveUp->store(true); });
    }
    net::RemoteGateway gateway = m_gateway.primary(m_giveUp.get());
    gateway.setTimeout(kRequestTimeout);
    return gateway;
}

QFuture<void> RemoteStart::readClock()
{
    return runBlocking(
        m_pool, this, [gateway = gateway(), giveUp = m_giveUp] { return gateway.serverTime(); },
        [this](const std::string &serverTime) { m_clockText = gw::remoteClockText(serverTime, m_clock()); },
        [](const QString &why) { warn("the clock", why); });
}

// A record read on the pool; `handOn` gets it on the UI thread when the gateway answered it.
template <typename Record>
QFuture<void> RemoteStart::readRecord(const char *what,
    std::function<std::optional<Record>(const net::RemoteGateway &)> query, std::function<void(const Record &)> handOn)
{
    return runBlocking(
        m_pool, this, [gateway = gateway(), giveUp = m_giveUp, query = std::move(query)] { return query(gateway); },
        [handOn = std::move(handOn)](const std::optional<Record> &record) {
            if (record)
                handOn(*record);
        },
        [what](const QString &why) { warn(what, why); });
}

QFuture<void> RemoteStart::readPages(std::function<void(const gw::AdRecord &)> read)
{
    return readRecord<gw::AdRecord>(
        "the pages",
        [](const net::RemoteGateway &gateway) {
            return gw::readAdRecord(
                gateway.query(*gw::statementText(gw::Shape::ConfigByVersion, {std::string(gw::kAdRecord)})));
        },
        std::move(read));
}

QFuture<void> RemoteStart::readConfig(std::function<void(const gw::StartConfig &)> read)
{
    return readRecord<gw::StartConfig>(
        "the configuration",
        [](const net::RemoteGateway &gateway) {
            return gw::readStartConfig(
                gateway.queryScrambled(*gw::statementText(gw::Shape::ConfigById, {std::string(gw::kStartConfigId)})));
        },
        std::move(read));
}

} // namespace ql::ui
