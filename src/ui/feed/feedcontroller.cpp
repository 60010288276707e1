/*
 * Drives the main window's draw feed through its own widgets: a full history load replaces the
 * draw table, and a one-second countdown on 时钟1 looks for a new draw once the next-check time has
 * passed. Network reads run on QtConcurrent workers, each with a Job whose cancel flag its fetcher
 * watches. Results come back queued to the UI thread and are dropped when the job was cancelled or
 * superseded, or when the controller is gone. A merged draw sets the next check time, restarts the
 * countdown and runs the actions given to addNewDrawAction.
 */
#include "ui/feed/feedcontroller.h"

#include "ui/app/session.h"
#include "ui/common/messages.h"
#include "ui/common/qtext.h"
#include "ui/common/selectors.h"
#include "ui/mainwindow/drawgridmodel.h"
#include "ui/mainwindow/livedrawview.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/plantabs/planpanel.h"
#include "ui/searchpanel/searchpanel.h"
#include "ui/settingspage/settingspage.h"

#include "feed/drawsink.h"
#include "feed/parsers.h"
#include "feed/watcher.h"
#include "schedule/drawschedule.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace ql::ui {

using engine::draws::LotteryKind;

FeedController::FeedController(MainWindow &window, engine::feed::Sources sources, FetcherFactory fetchers,
                               engine::text::Clock clock)
    : QObject(&window), m_window(window), m_sources(std::move(sources)), m_fetchers(std::move(fetchers)),
      m_clock(std::move(clock)), m_colours(std::random_device{}())
{
    // Widgets are found by their object names under the window; the settings page hands out its
    // own controls.
    m_lottery = window.findChild<QComboBox *>(QStringLiteral("彩种组合框"));
    m_manualUpdate = window.findChild<QPushButton *>(QStringLiteral("手动更新开奖记录"));
    m_countdownLabel = window.findChild<QLabel *>(QStringLiteral("时标签"));
    m_nextCheckBox = window.findChild<QLineEdit *>(QStringLiteral("编辑框5"));
    m_loadingLabel = window.loadingLabel();
    SettingsPage *settings = window.settingsPage();
    m_lineLabel = settings->lineLabel();
    m_line2 = settings->useLine2();
    m_adjustment = settings->adjustment();
    m_recordCount = settings->recordCount();

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("时钟1"));
    connect(m_timer, &QTimer::timeout, this, &FeedController::tick);

    connect(m_manualUpdate, &QPushButton::clicked, this, &FeedController::startManualUpdate);
    connect(settings->reimportButton(), &QPushButton::clicked, this, &FeedController::reimport);
    connect(settings->applyAdjustmentButton(), &QPushButton::clicked, this, &FeedController::applyAdjustment);
    connect(settings->testLineButton(), &QPushButton::clicked, this, &FeedController::testLine);
    m_noPopup = settings->noPopup();
    connect(m_nextCheckBox, &QLineEdit::textChanged, this, &FeedController::requestPopup);
    // A pick by the user (also of the entry already shown) loads that lottery.
    connect(m_lottery, &QComboBox::activated, this, [this] {
        // activated fires only on the user's pick, so setting the index from code loads nothing
        // here.
        startManualUpdate();
        resetStartSelectors(true);
    });
}

FeedController::~FeedController()
{
    if (m_load)
        m_load->cancel.store(true);
    for (auto &job : m_checks)
        job->cancel.store(true);
    // Cancelled, the workers end within a fraction of a second and drop their results; the
    // program must not end under them.
    for (auto &worker : m_workers)
        worker.waitForFinished();
}

LotteryKind FeedController::selectedLottery() const
{
    // The combo box's entry order is the lottery mapping of lotteryKindFromIndex.
    return engine::draws::lotteryKindFromIndex(m_lottery->currentIndex());
}

void FeedController::addNewDrawAction(std::function<void(LotteryKind)> action)
{
    // Actions run in the order they were added, after each merged draw, and get that draw's
    // lottery.
    m_newDrawActions.push_back(std::move(action));
}

std::function<void(const std::atomic<bool> &, const FeedController::Post &)> FeedController::startupLoad()
{
    // The record count is read here, on the UI thread; the returned function keeps only this copy.
    const std::string count = toGbk(m_recordCount->text());
    return [this, count, sources = m_sources, fetchers = m_fetchers](const std::atomic<bool> &cancel, const Post &post) {
        // The startup load always reads Chongqing, whatever the combo box shows, and watches the
        // caller's cancel flag.
        engine::feed::HistoryLoad load
            = engine::feed::loadHistory(LotteryKind::Chongqing, count, sources, fetchers(&cancel), &cancel);
        if (load.cancelled)
            return;
        post([this, records = std::move(load.records)] {
            m_loading = true;
            applyRecords(records);
            finishLoad();
            m_window.liveDraw()->navigate(
                QString::fromStdString(engine::feed::videoPageUrl(LotteryKind::Chongqing, m_sources)));
        });
    };
}

void FeedController::startManualUpdate()
{
    m_manualUpdate->setEnabled(false);
    // The grid hides and the table empties at once; both come back, and the button is enabled
    // again, only in finishLoad.
    m_window.drawGrid()->setVisible(false);
    m_loadingLabel->setText(QStringLiteral("青鸾计划通正在读入开奖记录中  [ --- ]"));
    m_loadingLabel->setVisible(true);
    m_window.session().draws().clearDraws();
    const LotteryKind kind = selectedLottery();
    beginLoad(kind);
    m_window.liveDraw()->navigate(QString::fromStdString(engine::feed::videoPageUrl(kind, m_sources)));
}

void FeedController::reimport()
{
    {
        // The combo box's signals stay blocked while it switches to its first entry; the load then
        // reads that entry through selectedLottery.
        const QSignalBlocker quiet(m_lottery);
        m_lottery->setCurrentIndex(0);
    }
    startManualUpdate();
}

void FeedController::beginLoad(LotteryKind kind)
{
    // The older load is flagged; if its worker still ends, its result fails the m_load check and
    // is dropped.
    if (m_load)
        m_load->cancel.store(true);
    auto job = std::make_shared<Job>();
    m_load = job;
    m_loading = true;
    m_workers.removeIf([](const QFuture<void> &f) { return f.isFinished(); });
    const std::string count = toGbk(m_recordCount->text());
    // The fetcher carries this job's flag, so cancelling the job also cuts its network reads
    // short.
    engine::feed::Fetcher fetch = m_fetchers(&job->cancel);
    QPointer<FeedController> self(this);
    m_workers.append(QtConcurrent::run([job, fetch, kind, count, sources = m_sources, self] {
        engine::feed::HistoryLoad load = engine::feed::loadHistory(kind, count, sources, fetch, &job->cancel);
        if (load.cancelled || job->cancel.load())
            return;
        // Queued on the application object, the result is handled on the UI thread; self turns
        // null if the controller is destroyed meanwhile.
        QMetaObject::invokeMethod(qApp, [self, job, records = std::move(load.records)] {
            // Only the newest load may fill the table.
            if (!self || job->cancel.load() || self->m_load != job)
                return;
            self->applyRecords(records);
            self->finishLoad();
        }, Qt::QueuedConnection);
    }));
}

void FeedController::applyRecords(const std::vector<engine::draws::DrawLine> &records)
{
    auto &table = m_window.session().draws();
    DrawGridModel *model = m_window.drawModel();
    if (model)
        model->beginBatch();
    // Clearing and refilling happen inside one model batch; records are added in order, so the
    // last one ends up newest and is the issue the label shows.
    table.clearDraws();
    for (const auto &[issue, result] : records)
        table.addNewest(issue, result);
    if (model)
        model->endBatch();
    if (!records.empty())
        m_loadingLabel->setText(QStringLiteral("青鸾计划通正在读入开奖记录中  [ ") + fromGbk(records.back().first)
                                + QStringLiteral(" ]"));
    // The count label is optional and is left alone when the load brought no records.
    if (auto *count = m_window.findChild<QLabel *>(QStringLiteral("可过滤数标签")); count && !records.empty())
        count->setText(QString::number(table.drawCount()));
}

void FeedController::finishLoad()
{
    m_loading = false;
    m_load.reset();
    // The first check time comes from the current time.
    setNextCheckTime(engine::feed::firstNextCheckTime(now()));
    m_timer->start(1000);
    resetStartSelectors(true);
    m_manualUpdate->setEnabled(true);
    m_loadingLabel->setVisible(false);
    m_window.drawGrid()->setVisible(true);
    emit historyLoaded();
}

void FeedController::resetStartSelectors(bool toFirstEntry)
{
    const auto &table = m_window.session().draws();
    for (int tab = 0; tab < 3; ++tab) {
        QComboBox *selector = m_window.planPanel(tab)->startIssue();
        if (toFirstEntry)
            selector->setCurrentIndex(0);
        // The edit text is set to item 0 even when toFirstEntry is false, so a typed issue is
        // replaced either way.
        selector->setEditText(selector->itemText(0));
        resolveSelector(selector, table);
    }
    resolveSelector(m_window.searchPanel()->startIssue(), table);
}

void FeedController::setNextCheckTime(const engine::text::DateTime &t)
{
    m_nextCheck = t;
    const QString text = fromGbk(engine::text::formatDateTimeText(t));
    // Every write counts as a change of the box, also one that writes the same time again.
    if (text == m_nextCheckBox->text())
        requestPopup();
    else
        m_nextCheckBox->setText(text);
}

void FeedController::requestPopup()
{
    if (!m_noPopup->isChecked())
        emit popupRequested();
}

void FeedController::tick()
{
    paintAttentionFrame();
    if (!m_nextCheck)
        return;
    // The countdown text is shown for every value of d; once d is negative, the refreshing text
    // replaces it.
    const long long d = engine::schedule::secondsUntil(*m_nextCheck, now());
    m_countdownLabel->setText(fromGbk(engine::schedule::countdownText(d)));
    if (d < 0) {
        m_countdownLabel->setText(fromGbk(engine::schedule::refreshingText()));
        // The timer stops so that no second check starts while this one runs.
        m_timer->stop();
        check(selectedLottery(), true);
    }
}

void FeedController::paintAttentionFrame()
{
    // The frame behind the start-plan button flickers in a random colour, read as a Windows
    // colour value (red in the low byte).
    std::uniform_int_distribution<int> pick(1, 10000);
    // Two picks of 1 to 10000 multiply to at most 100,000,000, which fits in 32 bits, and only the
    // three low bytes are used: 600 (0x258) gives red 88, green 2 and blue 0.
    const unsigned value = static_cast<unsigned>(pick(m_colours)) * static_cast<unsigned>(pick(m_colours));
    auto *frame = m_window.findChild<QFrame *>(QStringLiteral("外形框12"));
    if (!frame)
        return;
    QPalette p = frame->palette();
    p.setColor(QPalette::Window, QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF));
    frame->setPalette(p);
}

void FeedController::startCheck(LotteryKind kind) { check(kind, false); }

void FeedController::check(LotteryKind kind, bool fromTimer)
{
    const auto line = (kind == LotteryKind::Chongqing && m_line2->isChecked()) ? engine::feed::CheckLine::Line2
                                                                               : engine::feed::CheckLine::Line1;
    if (auto progress = engine::feed::checkProgressText(kind, line)) {
        m_lineLabel->setText(fromGbk(*progress));
        // Painted at once, before the worker starts.
        m_lineLabel->repaint();
    }
    auto job = std::make_shared<Job>();
    m_checks.push_back(job);
    engine::feed::Fetcher fetch = m_fetchers(&job->cancel);
    QPointer<FeedController> self(this);
    // Finished workers are forgotten as new ones start; the list stays short.
    m_workers.removeIf([](const QFuture<void> &f) { return f.isFinished(); });
    m_workers.append(QtConcurrent::run([job, fetch, kind, line, sources = m_sources, self, fromTimer] {
        engine::feed::LatestCheck found = engine::feed::readLatestDraw(kind, line, sources, fetch);
        if (job->cancel.load())
            return;
        QMetaObject::invokeMethod(qApp, [self, job, found = std::move(found), kind, fromTimer] {
            if (!self || job->cancel.load())
                return;
            std::erase(self->m_checks, job);
            // A merged draw restarts the 1 s countdown, so the 6 s retry starts only when the
            // timer is still stopped, that is, when nothing was added.
            self->finishCheck(found.label, found.draw.issue, found.draw.result, kind);
            // A check that found nothing looks again every 6 seconds; one started by hand
            // leaves the countdown alone.
            if (fromTimer && !self->m_timer->isActive())
                self->m_timer->start(6000);
        }, Qt::QueuedConnection);
    }));
}

void FeedController::finishCheck(const std::string &label, const std::string &issue, const std::string &result,
                                 LotteryKind kind)
{
    m_lineLabel->setText(fromGbk(label));
    // The merge rule runs here, on the thread that owns the table, so two checks that found
    // the same draw add it once.
    engine::feed::DrawTableSink sink(m_window.session().draws());
    // When the merge adds nothing, the label is the only change.
    if (!engine::feed::mergeNewer(sink, issue, result, false))
        return;
    if (auto *count = m_window.findChild<QLabel *>(QStringLiteral("可过滤数标签")))
        count->setText(QString::number(m_window.session().draws().drawCount()));
    emit newDrawAdded();
    onNewDraw(kind);
}

void FeedController::onNewDraw(LotteryKind kind)
{
    // The next check is planned from now for this lottery, shifted by the adjustment as typed.
    setNextCheckTime(engine::schedule::nextCheckAfterNewDraw(kind, now(), toGbk(m_adjustment->text())));
    m_timer->start(1000);
    for (const auto &action : m_newDrawActions)
        action(kind);
}

// The line test always reads Chongqing, whatever lottery is selected, and leaves the countdown
// alone.
void FeedController::testLine() { check(LotteryKind::Chongqing, false); }

void FeedController::applyAdjustment()
{
    // The box's text is read as a date-time and shifted by the adjustment; a text that does not
    // parse shows the expected format and changes nothing.
    auto adjusted = engine::schedule::adjustCheckTimeText(toGbk(m_nextCheckBox->text()), toGbk(m_adjustment->text()));
    if (!adjusted) {
        Messages::show(&m_window, QStringLiteral("检测下期时间的格式不对，请按“2015年10月10日10时20分”的格式填写。"));
        return;
    }
    setNextCheckTime(*adjusted);
}

}  // namespace ql::ui
