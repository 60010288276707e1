#pragma once
// The draw feed of the window: history loads, the countdown 时钟1 with its look for each new
// draw, the clock adjustment and the line test. Network work runs on the blocking pool; the
// DrawTable changes on the UI thread only. Holds no widget: the main window shows what it
// reports and hands it what the user set.

#include "ui/app/services.h"

#include "draws/drawtable.h"
#include "draws/lotterykind.h"
#include "feed/sources.h"
#include "feed/watcher.h"
#include "text/datetime.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class QThreadPool;
class QTimer;

namespace ql::ui {

class DrawFeed : public QObject {
    Q_OBJECT
public:
    DrawFeed(engine::draws::DrawTable &table, Services::FetcherFactory fetchers, engine::text::Clock clock,
        QThreadPool *pool, QObject *parent = nullptr);
    // Cancels the load and the checks in flight; they end on their own and report nothing.
    ~DrawFeed() override;

    void setSources(engine::feed::Sources sources) { m_sources = std::move(sources); }

    // What the user set, read when the feed acts.
    void setAdjustmentText(const QString &text) { m_adjustment = text; }
    void setUseLine2(bool line2) { m_line2 = line2; }

    // The lottery of the draws in the table, which the watcher looks for; it changes only when
    // a load of another lottery replaces the table.
    engine::draws::LotteryKind tableLottery() const { return m_tableKind; }

    // A full load of `kind` with the record count as typed. The table stays as it is while the
    // load runs and is replaced only by a load that got what it asked for (or, when it is
    // empty, by whatever came); a newer load replaces this one. The future ends once the load
    // has ended either way.
    QFuture<void> startLoad(engine::draws::LotteryKind kind, const QString &recordCount);
    // One look for the latest draw of the table's lottery now, outside the countdown (测试开奖).
    void checkNow();
    // 执行调整: the next-check text as a date-time plus the adjustment; false (and nothing
    // changes) when the text is not a date-time.
    bool applyAdjustment(const QString &checkTimeText);

signals:
    void loadStarted(engine::draws::LotteryKind kind);
    // A load waits for this source (host and port).
    void sourceAwaited(const QString &host);
    // The newest issue of a load, while the table fills.
    void loadingIssue(const QString &issue);
    // A full load is in the table (maybe empty, maybe short: see loadEnded).
    void historyLoaded(engine::draws::LotteryKind kind);
    // A load fell short and the table kept the draws it held, of `heldKind`.
    void historyKept(engine::draws::LotteryKind heldKind);
    // Every load ends with this after historyLoaded or historyKept: `notice` says what fell
    // short (empty when nothing did), `details` why.
    void loadEnded(const QString &notice, const QString &details);
    // A new draw is on top of the table and the next check time is set.
    void newDrawAdded(engine::draws::LotteryKind kind);
    // Every second of the countdown.
    void secondTicked();
    void countdownChanged(const QString &text);
    // The next check time was written (a load, a new draw, 执行调整), also when unchanged.
    void nextCheckTimeWritten(const QString &text);
    // The line label (标签61), and why the check it reports got no answer (empty when it did).
    void lineTextChanged(const QString &text, const QString &reason = QString());

private:
    struct Job {
        std::atomic<bool> cancel {false};
    };

    void tick();
    void check(engine::draws::LotteryKind kind, bool fromTimer);
    void finishLoad(engine::draws::LotteryKind kind, const engine::feed::HistoryLoad &load);
    void startCountdown();
    void finishCheck(const engine::feed::LatestCheck &found, engine::draws::LotteryKind kind);
    void setNextCheckTime(const engine::text::DateTime &t);

    engine::draws::DrawTable &m_table;
    Services::FetcherFactory m_fetchers;
    engine::text::Clock m_clock;
    QThreadPool *m_pool;
    engine::feed::Sources m_sources;
    QTimer *m_timer;

    engine::draws::LotteryKind m_tableKind = engine::draws::LotteryKind::Chongqing;
    QString m_adjustment = QStringLiteral("0");
    bool m_line2 = false;

    std::optional<engine::text::DateTime> m_nextCheck;
    // The load and the checks in flight; a newer load cancels the older one.
    std::shared_ptr<Job> m_load;
    std::vector<std::shared_ptr<Job>> m_checks;
};

} // namespace ql::ui
