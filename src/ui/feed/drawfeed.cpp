#include "ui/feed/drawfeed.h"

#include "ui/common/qtext.h"
#include "ui/common/workers.h"

#include "feed/drawsink.h"
#include "feed/historyload.h"
#include "feed/parsers.h"
#include "schedule/drawschedule.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace ql::ui {

using engine::draws::LotteryKind;

namespace {

// A source that accepts and never answers must not hold a load for a minute: all requests of
// one load share this much time. Refused connections fail at once anyway.
constexpr std::chrono::seconds kHistoryLoadBudget {10};

// After a check that found nothing new, the countdown looks again this often.
constexpr int kRetryMs = 6000;
constexpr int kTickMs = 1000;

QString hostOf(const std::string &url)
{
    const QUrl u(QString::fromStdString(url));
    return u.port() > 0 ? u.host() + QLatin1Char(':') + QString::number(u.port()) : u.host();
}

} // namespace

DrawFeed::DrawFeed(engine::draws::DrawTable &table, Services::FetcherFactory fetchers, engine::text::Clock clock,
    QThreadPool *pool, QObject *parent)
    : QObject(parent)
    , m_table(table)
    , m_fetchers(std::move(fetchers))
    , m_clock(std::move(clock))
    , m_pool(pool)
    , m_timer(new QTimer(this))
{
    m_timer->setObjectName(QStringLiteral("时钟1"));
    connect(m_timer, &QTimer::timeout, this, &DrawFeed::tick);
}

DrawFeed::~DrawFeed()
{
    if (m_load)
        m_load->cancel.store(true);
    for (auto &job : m_checks)
        job->cancel.store(true);
}

QFuture<void> DrawFeed::startLoad(LotteryKind kind, const QString &recordCount)
{
    if (m_load)
        m_load->cancel.store(true);
    auto job = std::make_shared<Job>();
    m_load = job;
    // The watcher waits for the load: the countdown of the lottery shown before speaks of the
    // wrong schedule, and a check now would add its draw to the emptied table as news.
    m_timer->stop();
    for (auto &check : m_checks)
        check->cancel.store(true);
    m_table.clearDraws();
    emit loadStarted(kind);

    // The fetcher tells which source the load waits for, before each request.
    engine::feed::Fetcher fetch = [inner = m_fetchers(&job->cancel, kHistoryLoadBudget),
                                      self = QPointer<DrawFeed>(this)](const std::string &url) {
        postToUi(self, [host = hostOf(url)](DrawFeed *feed) { emit feed->sourceAwaited(host); });
        return inner(url);
    };
    auto work = [job, fetch = std::move(fetch), kind, count = toGbk(recordCount), sources = m_sources] {
        return engine::feed::loadHistory(kind, count, sources, fetch, &job->cancel);
    };
    return runBlocking(
        m_pool, this, std::move(work),
        [this, job, kind](const engine::feed::HistoryLoad &load) {
            // Only the newest load may fill the table.
            if (job == m_load && !load.cancelled)
                finishLoad(job, kind, load.records);
        },
        [this, job, kind](const QString &what) {
            qWarning("history load failed: %s", qPrintable(what));
            if (job == m_load)
                finishLoad(job, kind, {});
        });
}

void DrawFeed::finishLoad(
    const std::shared_ptr<Job> &job, LotteryKind kind, const std::vector<engine::draws::DrawLine> &records)
{
    if (job == m_load)
        m_load.reset();
    m_table.replaceDraws(records);
    if (!records.empty())
        emit loadingIssue(fromGbk(records.back().first));
    setNextCheckTime(engine::feed::firstNextCheckTime(kind, m_clock()));
    m_timer->start(kTickMs);
    emit historyLoaded(kind);
}

void DrawFeed::setNextCheckTime(const engine::text::DateTime &t)
{
    m_nextCheck = t;
    emit nextCheckTimeWritten(fromGbk(engine::text::formatDateTimeText(t)));
}

void DrawFeed::tick()
{
    emit secondTicked();
    if (!m_nextCheck)
        return;
    const long long left = engine::schedule::secondsUntil(*m_nextCheck, m_clock());
    if (left >= 0) {
        emit countdownChanged(fromGbk(engine::schedule::countdownText(left)));
        return;
    }
    emit countdownChanged(fromGbk(engine::schedule::refreshingText()));
    m_timer->stop();
    check(m_lottery, true);
}

void DrawFeed::checkNow(LotteryKind kind)
{
    check(kind, false);
}

void DrawFeed::check(LotteryKind kind, bool fromTimer)
{
    const auto line
        = (kind == LotteryKind::Chongqing && m_line2) ? engine::feed::CheckLine::Line2 : engine::feed::CheckLine::Line1;
    if (auto progress = engine::feed::checkProgressText(kind, line))
        emit lineTextChanged(fromGbk(*progress));
    auto job = std::make_shared<Job>();
    m_checks.push_back(job);
    auto work = [job, fetch = m_fetchers(&job->cancel, std::chrono::milliseconds(0)), kind, line, sources = m_sources] {
        return engine::feed::readLatestDraw(kind, line, sources, fetch);
    };
    // A check started by the countdown that found nothing looks again every few seconds; one
    // started by hand leaves the countdown alone.
    auto lookAgain = [this, fromTimer] {
        if (fromTimer && !m_timer->isActive())
            m_timer->start(kRetryMs);
    };
    runBlocking(
        m_pool, this, std::move(work),
        [this, job, kind, lookAgain](const engine::feed::LatestCheck &found) {
            std::erase(m_checks, job);
            if (job->cancel.load())
                return; // a load started meanwhile and sets the countdown anew
            finishCheck(found, kind);
            lookAgain();
        },
        [this, job, lookAgain](const QString &what) {
            qWarning("draw check failed: %s", qPrintable(what));
            std::erase(m_checks, job);
            if (!job->cancel.load())
                lookAgain();
        });
}

void DrawFeed::finishCheck(const engine::feed::LatestCheck &found, LotteryKind kind)
{
    emit lineTextChanged(fromGbk(found.label));
    // The merge rule runs here, on the thread that owns the table, so two checks that found
    // the same draw add it once.
    engine::feed::DrawTableSink sink(m_table);
    if (!engine::feed::mergeNewer(sink, found.draw.issue, found.draw.result, false))
        return;
    setNextCheckTime(engine::schedule::nextCheckAfterNewDraw(kind, m_clock(), toGbk(m_adjustment)));
    m_timer->start(kTickMs);
    emit newDrawAdded(kind);
}

bool DrawFeed::applyAdjustment(const QString &checkTimeText)
{
    auto adjusted = engine::schedule::adjustCheckTimeText(toGbk(checkTimeText), toGbk(m_adjustment));
    if (!adjusted)
        return false;
    setNextCheckTime(*adjusted);
    return true;
}

} // namespace ql::ui
