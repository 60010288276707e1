#pragma once
// The main window: it builds the pages, gives each the services it needs, and wires what one
// page says to what another does. The pages know nothing of each other or of this window.
// It also runs the creation step and the plan run of the start-plan button, which span pages.

#include "ui/app/services.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <optional>
#include <string>

namespace ql::engine::plans {
struct CurrentPlanRun;
}

class QTabWidget;

namespace ql::ui {

class AdSlotLoader;
class AdSlotsPanel;
class AdSupportPage;
class AttentionFrame;
class BoardPage;
class BrowserBox;
class CalculatorWindow;
class ChartPage;
class ChatPage;
class DirectPage;
class DrawFeed;
class DrawGridModel;
class DrawPopup;
class DrawRecordsPage;
class FeedStrip;
class PlanPanel;
class PlanRunner;
class RemoteStart;
class PlatformWindow;
class ResultPage;
class RightClickFilter;
class SearchPage;
class Session;
class SettingsPage;
class ShrinkPage;
class StartSequence;
class StartWindow;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(Session &session, Services services, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The creation step: title, settings store, program settings, then the start window. It
    // ends with started(): entered, show the window; not, end the program (exit code 0).
    void start();

    // The pages the remote configuration names. Each may come at any time, and again.
    // 编辑框4 on 广告支持 (item 4 of the AD record's pages): its change loads 超文本浏览框2.
    void setAdSupportAddress(const QString &address);
    // 超文本浏览框3 on 启动首页 (field 5 of record id=1).
    void setStartPageAddress(const QString &address);
    // The page of 推荐广告 (field 7 of record id=1), loaded whenever that page is shown.
    void setRecommendPageAddress(const QString &address);

signals:
    void started(bool entered);
    // The next check time (编辑框5) changed and the new-draw popup is wanted.
    void popupRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildWindow();
    QWidget *buildLeftColumn();
    QWidget *buildRightColumn();
    void wireFeed();
    void wirePlansAndSearch();
    void wireBrowsers();
    QWidget *buildLiveDraw();
    QWidget *buildWindowButtons();
    void askForPopup();
    void showDrawPopup();
    void openCalculator();
    void openPlatform();
    bool openSettingsStore();
    void openStartWindow();
    void addRemoteStages(StartSequence *sequence, StartWindow *window);
    void startAdSlots();
    // The slots (and with them the board) read again while they are missing: the gateway may
    // have come up since the start.
    void reloadMissingAdSlots();
    void startManualUpdate();
    void onUpperTabChanged(int index);
    void onLeftTabChanged(int index);
    // Who asked for a plan run: the user, or a new draw (maybe with nobody there).
    enum class RunBy { User, NewDraw };
    // The plan of the selected kind of the current plan tab, walked off the UI
    // thread; showPlanRun shows its outcome.
    void runCurrentPlan(RunBy by);
    void showPlanRun(const engine::plans::CurrentPlanRun &out);
    // What a plan run refuses or fails with: a box for the user, or, while a new draw's rerun
    // runs unattended, the log and the line the automatic send leaves on QQ群发.
    void sayAboutRun(const QString &text);
    void showLiveDraw(engine::draws::LotteryKind kind);

    Session &m_session;
    Services m_services;
    DrawFeed *m_feed = nullptr;

    QTabWidget *m_upperTabs = nullptr;
    QTabWidget *m_lowerTabs = nullptr;
    QTabWidget *m_leftTabs = nullptr;
    FeedStrip *m_strip = nullptr;
    BrowserBox *m_liveDraw = nullptr;
    AdSupportPage *m_adSupport = nullptr;
    BrowserBox *m_homeBox = nullptr;
    BrowserBox *m_chatBox = nullptr;
    RightClickFilter *m_rightClicks = nullptr;
    QString m_adPageAddress;
    DrawPopup *m_popup = nullptr;
    QPointer<CalculatorWindow> m_calculator;
    QPointer<PlatformWindow> m_platform;
    DrawGridModel *m_drawModel = nullptr;
    DrawRecordsPage *m_records = nullptr;
    AttentionFrame *m_attention = nullptr;
    std::array<PlanPanel *, 3> m_planPanels {};
    PlanRunner *m_planRunner = nullptr;
    SettingsPage *m_settingsPage = nullptr;
    ResultPage *m_resultPage = nullptr;
    SearchPage *m_searchPage = nullptr;
    BoardPage *m_board = nullptr;
    ChartPage *m_charts = nullptr;
    ShrinkPage *m_shrink = nullptr;
    ChatPage *m_chat = nullptr;
    DirectPage *m_direct = nullptr;
    AdSlotsPanel *m_adSlots = nullptr;
    RemoteStart *m_remote = nullptr;
    AdSlotLoader *m_adLoader = nullptr;
    // Set once the slot loader has read the AD2 record; the board opens only then.
    bool m_adSlotsLoaded = false;
    bool m_adSlotsLoading = false;
    bool m_adSlotsFailureSaid = false;
    // The result box shows a plan run over the draws in the table now: set by a finished run,
    // cleared by a load and by a new draw. An automatic send sends only such a report.
    bool m_reportCurrent = false;
    // A new draw's rerun with automatic sending on is going, and the first thing it refused.
    bool m_unattended = false;
    QString m_unattendedRefusal;
    // The formula whose storing was last refused for its length.
    std::string m_unstoredFormulaShown;
    // The lottery and newest issue the table held after the last load or new draw: a load is
    // news only when it brings a newer draw of the same lottery.
    struct Shown {
        std::optional<engine::draws::LotteryKind> kind;
        std::string newestIssue;
    } m_shownBeforeLoad;
};

} // namespace ql::ui
