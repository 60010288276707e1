#pragma once
// The draw feed in the window: history loads (start-up, 手动更新, re-import, lottery change),
// the countdown 时钟1 with its checks for each new draw, the clock adjustment and the line
// test. Network work runs on workers; the DrawTable and every widget change on the UI thread.

#include "feed/historyload.h"
#include "draws/lotterykind.h"
#include "feed/sources.h"
#include "text/datetime.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace ql::ui {

class MainWindow;

class FeedController : public QObject {
    Q_OBJECT
public:
    // Makes the fetcher a worker uses; the flag it gets is raised to cut the worker short.
    using FetcherFactory = std::function<engine::feed::Fetcher(const std::atomic<bool> *cancel)>;

    FeedController(MainWindow &window, engine::feed::Sources sources, FetcherFactory fetchers,
                   engine::text::Clock clock = engine::text::localNow);
    ~FeedController() override;

    engine::draws::LotteryKind selectedLottery() const;

    // Stage 7 of the start sequence. Built on the UI thread; the function it returns runs on
    // the start worker, loads Chongqing and hands the records to the UI thread through `post`
    // (which runs work there in order).
    using Post = std::function<void(std::function<void()>)>;
    std::function<void(const std::atomic<bool> &cancel, const Post &post)> startupLoad();

    // 手动更新, and what re-import and the lottery change run.
    void startManualUpdate();
    void reimport();

    // One look for the latest draw, as a countdown expiry does it (`kind` as selected).
    void startCheck(engine::draws::LotteryKind kind);
    // 测试开奖: a check of the Chongqing line, whatever lottery is selected.
    void testLine();
    // 执行调整.
    void applyAdjustment();

    std::optional<engine::text::DateTime> nextCheckTime() const { return m_nextCheck; }
    void setNextCheckTime(const engine::text::DateTime &t);
    bool loading() const { return m_loading; }
    bool checking() const { return !m_checks.empty(); }
    QTimer *countdown() const { return m_timer; }

    // The follow-up actions of a new draw, run in the order added after the next check time
    // is set and the countdown restarted (search stop, plan run, automatic send).
    void addNewDrawAction(std::function<void(engine::draws::LotteryKind)> action);

signals:
    // A full load has been applied to the table (the selectors are converted by then).
    void historyLoaded();
    // A new draw has been added on top.
    void newDrawAdded();
    // The text of 编辑框5 changed (a load, a new draw, 执行调整 or the user's own edit) and
    // 不显示开奖提示小窗口 is not ticked: the new-draw popup may open.
    void popupRequested();

private:
    struct Job {
        std::atomic<bool> cancel{false};
    };

    void tick();
    void beginLoad(engine::draws::LotteryKind kind);
    void check(engine::draws::LotteryKind kind, bool fromTimer);
    void applyRecords(const std::vector<engine::draws::DrawLine> &records);
    void finishLoad();
    void finishCheck(const std::string &label, const std::string &issue, const std::string &result,
                     engine::draws::LotteryKind kind);
    void onNewDraw(engine::draws::LotteryKind kind);
    void resetStartSelectors(bool toFirstEntry);
    void paintAttentionFrame();
    void requestPopup();
    engine::text::DateTime now() const { return m_clock(); }

    MainWindow &m_window;
    engine::feed::Sources m_sources;
    FetcherFactory m_fetchers;
    engine::text::Clock m_clock;

    QComboBox *m_lottery;
    QPushButton *m_manualUpdate;
    QLabel *m_countdownLabel;
    QLineEdit *m_nextCheckBox;
    QLabel *m_loadingLabel;
    QLabel *m_lineLabel;
    QCheckBox *m_line2;
    QLineEdit *m_adjustment;
    QLineEdit *m_recordCount;
    QCheckBox *m_noPopup;
    QTimer *m_timer;

    std::optional<engine::text::DateTime> m_nextCheck;
    std::vector<std::function<void(engine::draws::LotteryKind)>> m_newDrawActions;
    // The load and the checks in flight; a newer load replaces (and cancels) the older one.
    std::shared_ptr<Job> m_load;
    std::vector<std::shared_ptr<Job>> m_checks;
    QList<QFuture<void>> m_workers;
    bool m_loading = false;
    std::mt19937 m_colours;
};

}  // namespace ql::ui
