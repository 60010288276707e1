/*
 * Runs the start-time reads of the gateway on a thread pool and hands their results back to the UI
 * thread. All reads share one give-up flag, held in a shared_ptr. The flag is set when the kBudget
 * timer fires, which starts at the first reads() call, or when the object is destroyed. Each
 * failure is reworded by withinBudget, logged, and emitted through failed().
 */
#include "ui/startwindow/remotestart.h"

#include "ui/common/failurelog.h"
#include "ui/common/workers.h"

#include <QTimer>

namespace ql::ui {

namespace gw = engine::gateway;

namespace {

// One request may use what is left of the budget, never more.
constexpr std::chrono::seconds kRequestTimeout = RemoteStart::kBudget;

// The reads are cancelled only when the budget is spent (once the reader is gone nobody
// hears of them), so a cancelled read is one the gateway did not answer in time.
net::Failure withinBudget(net::Failure failure)
{
    // A cancellation becomes Unreachable. For example, text ending "cancelled" such as "read:
    // cancelled" becomes "read: no answer within 8 s".
    if (failure.kind == net::FailureKind::Cancelled) {
        failure.kind = net::FailureKind::Unreachable;
        const std::string_view cancelled = "cancelled";
        if (failure.text.ends_with(cancelled))
            failure.text.erase(failure.text.size() - cancelled.size());
        failure.text += "no answer within " + std::to_string(RemoteStart::kBudget.count()) + " s";
    }
    return failure;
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
    // Sets the flag so any reads still running give up; they hold their own share of it, so the
    // flag outlives this object.
    m_giveUp->store(true);
}

void RemoteStart::report(const char *what, const net::Failure &failure)
{
    const net::Failure shown = withinBudget(failure);
    logFailure(what, shown);
    emit failed(failureReason(what, shown));
}

online::StartReads RemoteStart::reads()
{
    if (!m_budgetStarted) {
        m_budgetStarted = true;
        // The timer starts once, on the first read; the lambda holds its own copy of the shared
        // flag rather than `this`.
        QTimer::singleShot(kBudget, this, [giveUp = m_giveUp] { giveUp->store(true); });
    }
    // The gateway gets only a raw pointer to the flag; the work lambdas capture m_giveUp to keep
    // it alive for as long as they run.
    net::RemoteGateway gateway = m_gateway.primary(m_giveUp.get());
    // Each request may take the whole budget, because the shared flag ends all of them once the
    // budget is spent.
    gateway.setTimeout(kRequestTimeout);
    return online::StartReads(std::move(gateway));
}

QFuture<void> RemoteStart::readClock()
{
    return runBlocking(
        m_pool, this, [reads = reads(), giveUp = m_giveUp, now = m_clock()] { return reads.clock(now); },
        [this](const net::Reply<std::string> &clock) {
            if (clock.failure)
                report("start read of the clock", *clock.failure);
            m_clockText = clock.value;
        },
        [this](const QString &why) {
            // When the work produced no reply, the given reason is reported as a NotRead failure.
            report("start read of the clock", {net::FailureKind::NotRead, why.toStdString()});
        });
}

// A record read on the pool; `handOn` gets it on the UI thread when the gateway answered it.
template <typename Record>
QFuture<void> RemoteStart::readRecord(const char *what,
    std::function<net::Fetched<Record>(const online::StartReads &)> read, std::function<void(const Record &)> handOn)
{
    return runBlocking(
        m_pool, this, [reads = reads(), giveUp = m_giveUp, read = std::move(read)] { return read(reads); },
        [this, what, handOn = std::move(handOn)](const net::Fetched<Record> &record) {
            // Only a record the gateway answered reaches `handOn`; a failure is only reported.
            if (record.ok())
                handOn(record.data());
            else
                report((std::string("start read of ") + what).c_str(), record.failure());
        },
        [this, what](const QString &why) {
            report((std::string("start read of ") + what).c_str(), {net::FailureKind::NotRead, why.toStdString()});
        });
}

QFuture<void> RemoteStart::readPages(std::function<void(const gw::AdRecord &)> read)
{
    // Passes the pages read and the caller's handler to the shared record path.
    return readRecord<gw::AdRecord>(
        "the pages", [](const online::StartReads &reads) { return reads.pages(); }, std::move(read));
}

QFuture<void> RemoteStart::readConfig(std::function<void(const gw::StartConfig &)> read)
{
    return readRecord<gw::StartConfig>(
        "the configuration", [](const online::StartReads &reads) { return reads.configuration(); }, std::move(read));
}

} // namespace ql::ui
