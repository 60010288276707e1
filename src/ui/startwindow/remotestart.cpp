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

QFuture<void> RemoteStart::readPages(std::function<void(const gw::AdRecord &)> read)
{
    return runBlocking(
        m_pool, this,
        [gateway = gateway(), giveUp = m_giveUp] {
            return gw::readAdRecord(
                gateway.query(*gw::statementText(gw::Shape::ConfigByVersion, {std::string(gw::kAdRecord)})));
        },
        [read = std::move(read)](const std::optional<gw::AdRecord> &record) {
            if (record)
                read(*record);
        },
        [](const QString &why) { warn("the pages", why); });
}

QFuture<void> RemoteStart::readConfig(std::function<void(const gw::StartConfig &)> read)
{
    return runBlocking(
        m_pool, this,
        [gateway = gateway(), giveUp = m_giveUp] {
            return gw::readStartConfig(
                gateway.queryScrambled(*gw::statementText(gw::Shape::ConfigById, {std::string(gw::kStartConfigId)})));
        },
        [read = std::move(read)](const std::optional<gw::StartConfig> &config) {
            if (config)
                read(*config);
        },
        [](const QString &why) { warn("the configuration", why); });
}

} // namespace ql::ui
