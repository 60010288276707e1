#include "ui/startwindow/remotestart.h"

#include "ui/common/failurelog.h"
#include "ui/common/workers.h"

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

RemoteStart::RemoteStart(
    const online::GatewayClients &gateway, QThreadPool *pool, engine::text::Clock clock, QObject *parent)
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

online::StartReads RemoteStart::reads()
{
    if (!m_budgetStarted) {
        m_budgetStarted = true;
        QTimer::singleShot(kBudget, this, [giveUp = m_giveUp] { giveUp->store(true); });
    }
    net::RemoteGateway gateway = m_gateway.primary(m_giveUp.get());
    gateway.setTimeout(kRequestTimeout);
    return online::StartReads(std::move(gateway));
}

QFuture<void> RemoteStart::readClock()
{
    return runBlocking(
        m_pool, this, [reads = reads(), giveUp = m_giveUp, now = m_clock()] { return reads.clock(now); },
        [this](const net::Reply<std::string> &clock) {
            logFailure("start read of the clock", clock.failure);
            m_clockText = clock.value;
        },
        [](const QString &why) { warn("the clock", why); });
}

// A record read on the pool; `handOn` gets it on the UI thread when the gateway answered it.
template <typename Record>
QFuture<void> RemoteStart::readRecord(const char *what,
    std::function<net::Fetched<Record>(const online::StartReads &)> read, std::function<void(const Record &)> handOn)
{
    return runBlocking(
        m_pool, this, [reads = reads(), giveUp = m_giveUp, read = std::move(read)] { return read(reads); },
        [what, handOn = std::move(handOn)](const net::Fetched<Record> &record) {
            if (record.ok())
                handOn(record.data());
            else
                logFailure((std::string("start read of ") + what).c_str(), record.failure());
        },
        [what](const QString &why) { warn(what, why); });
}

QFuture<void> RemoteStart::readPages(std::function<void(const gw::AdRecord &)> read)
{
    return readRecord<gw::AdRecord>(
        "the pages", [](const online::StartReads &reads) { return reads.pages(); }, std::move(read));
}

QFuture<void> RemoteStart::readConfig(std::function<void(const gw::StartConfig &)> read)
{
    return readRecord<gw::StartConfig>(
        "the configuration", [](const online::StartReads &reads) { return reads.configuration(); }, std::move(read));
}

} // namespace ql::ui
