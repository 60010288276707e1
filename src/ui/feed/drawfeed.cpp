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

// Each request of a load has the fetcher's own time limit (20 s, as a check's), not a share of
// one budget: a slow but working source must get its turn, and so must the fallback after it.
constexpr std::chrono::milliseconds kNoLoadBudget {0};

// The loading label follows the load at about the screen's pace, not once per record.
constexpr std::chrono::milliseconds kProgressEvery {40};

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
    // The watcher waits for the load: a load of another lottery changes what it looks for, and
    // a check answered meanwhile would be merged into a table about to be replaced.
    m_timer->stop();
    for (auto &check : m_checks)
        check->cancel.store(true);
    emit loadStarted(kind);

    const QPointer<DrawFeed> self(this);
    // The fetcher tells which source the load waits for, before each request.
    engine::feed::Fetcher fetch = [inner = m_fetchers(&job->cancel, kNoLoadBudget), self](const std::string &url) {
        postToUi(self, [host = hostOf(url)](DrawFeed *feed) { emit feed->sourceAwaited(host); });
        return inner(url);
    };
    auto work = [job, fetch = std::move(fetch), kind, count = toGbk(recordCount), sources = m_sources, self] {
        using Clock = std::chrono::steady_clock;
        Clock::time_point shown {};
        auto progress = [&](const std::string &issue) {
            const auto now = Clock::now();
            if (now - shown < kProgressEvery)
                return;
            shown = now;
            postToUi(self, [issue = fromGbk(issue), job](DrawFeed *feed) {
                if (job == feed->m_load)
                    emit feed->loadingIssue(issue);
            });
        };
        return engine::feed::loadHistory(kind, count, sources, fetch, &job->cancel, progress);
    };
    return runBlocking(
        m_pool, this, std::move(work),
        [this, job, kind](const engine::feed::HistoryLoad &load) {
            // Only the newest load may fill the table.
            if (job == m_load && !load.cancelled) {
                m_load.reset();
                finishLoad(kind, load);
            }
        },
        [this, job, kind](const QString &what) {
            if (job != m_load)
                return;
            m_load.reset();
            engine::feed::HistoryLoad failed;
            failed.failures.push_back(what.toStdString());
            finishLoad(kind, failed);
        });
}

void DrawFeed::finishLoad(LotteryKind kind, const engine::feed::HistoryLoad &load)
{
    const auto outcome = engine::feed::judgeLoad(load, kind, m_table.drawCount(), m_tableKind);
    for (const std::string &why : load.failures)
        qWarning("history load: %s", why.c_str());
    if (outcome.replaceTable) {
        m_table.replaceDraws(load.records);
        m_tableKind = kind;
    }
    if (m_table.drawCount() > 0)
        emit loadingIssue(fromGbk(m_table.newestIssue()));
    startCountdown();
    if (outcome.replaceTable)
        emit historyLoaded(kind);
    else
        emit historyKept(m_tableKind);
    emit loadEnded(QString::fromStdString(outcome.notice), QString::fromStdString(outcome.details));
}

void DrawFeed::startCountdown()
{
    setNextCheckTime(engine::feed::firstNextCheckTime(m_tableKind, m_clock(), m_table.newestIssue()));
    m_timer->start(kTickMs);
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
    check(m_tableKind, true);
}

void DrawFeed::checkNow()
{
    check(m_tableKind, false);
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
            qWarning("draw check: %s", qPrintable(what));
            emit lineTextChanged(fromGbk(engine::feed::latestDrawLabel({})), what);
            std::erase(m_checks, job);
            if (!job->cancel.load())
                lookAgain();
        });
}

void DrawFeed::finishCheck(const engine::feed::LatestCheck &found, LotteryKind kind)
{
    // The reason goes to the log and behind the line label, where the user looks.
    if (!found.failure.empty())
        qWarning("draw check: %s", found.failure.c_str());
    emit lineTextChanged(fromGbk(found.label), QString::fromStdString(found.failure));
    // A check of a lottery the table no longer holds adds nothing to it.
    if (kind != m_tableKind)
        return;
    // The merge rule runs here, on the thread that owns the table, so two checks that found
    // the same draw add it once. A half-read answer adds nothing: the next check reads again.
    engine::feed::DrawTableSink sink(m_table);
    if (!engine::feed::mergeLatestDraw(sink, found.draw))
        return;
    setNextCheckTime(
        engine::schedule::nextCheckAfterNewDraw(kind, m_clock(), m_table.newestIssue(), toGbk(m_adjustment)));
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
