#pragma once
// The main window: the three tab controls with their pages, the draw grid, the status strip
// and the start-plan frame. Pages that later features fill are frames that hold their name.

#include "draws/drawtable.h"
#include "text/datetime.h"

#include <QMainWindow>

#include <array>
#include <atomic>
#include <string>
#include <functional>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTableWidget;
class QTabWidget;

namespace ql::ui {

class DrawGridModel;
class FeedController;
class PlanTabs;
class SearchController;
class LiveDrawView;
class PlanPanel;
class ResultPage;
class SearchPanel;
class Session;
class SettingsPage;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // What the window reaches the outside world with; tests replace the parts they fake.
    struct Services {
        // Makes the HTTP fetcher of a worker (default: the real client).
        std::function<std::function<std::string(const std::string &)>(const std::atomic<bool> *)> fetchers;
        // The local clock (default: the machine's).
        std::function<engine::text::DateTime()> clock;
    };

    explicit MainWindow(Session &session, Services services = {}, QWidget *parent = nullptr);
    ~MainWindow() override;

    enum class StartOutcome { Show, Exit };

    // The creation step: an ordered list of stages that run before the window is shown. It
    // ends with the modal start window; `Exit` means the program ends with exit code 0.
    StartOutcome runCreationStep();

    // One stage of the creation step. A stage returning false ends the program.
    struct Stage {
        const char *name;
        std::function<bool()> run;
    };
    const std::vector<Stage> &creationStages() const { return m_stages; }

    Session &session() { return m_session; }
    DrawGridModel *drawModel() const { return m_drawModel; }
    FeedController *feed() const { return m_feed; }
    PlanTabs *planTabs() const { return m_planTabs; }
    SearchController *search() const { return m_search; }

    QTabWidget *upperTabs() const { return m_upperTabs; }  // 选择夹2
    QTabWidget *lowerTabs() const { return m_lowerTabs; }  // 选择夹3
    QTabWidget *leftTabs() const { return m_leftTabs; }    // 高级选择夹1
    SettingsPage *settingsPage() const { return m_settingsPage; }
    ResultPage *resultPage() const { return m_resultPage; }
    SearchPanel *searchPanel() const { return m_searchPanel; }
    PlanPanel *planPanel(int tab) const { return m_planPanels[static_cast<size_t>(tab)]; }
    LiveDrawView *liveDraw() const { return m_liveDraw; }
    QTableView *drawGrid() const { return m_drawGrid; }
    QLabel *loadingLabel() const { return m_loadingLabel; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildWindow();
    QWidget *buildStatusStrip();
    QWidget *buildDrawRecordsPage();
    void buildStages();
    void buildShrinkAndChatFrames();
    static void replacePage(QTabWidget *tabs, int index, QWidget *page);
    bool openSettingsStore();
    void setupDrawGrid();
    void setupInfoGrid();
    bool runStartWindow();
    void addNewDrawActions();

    Session &m_session;
    Services m_services;
    FeedController *m_feed = nullptr;
    PlanTabs *m_planTabs = nullptr;
    SearchController *m_search = nullptr;
    std::vector<Stage> m_stages;
    DrawGridModel *m_drawModel = nullptr;

    QTabWidget *m_upperTabs = nullptr;
    QTabWidget *m_lowerTabs = nullptr;
    QTabWidget *m_leftTabs = nullptr;
    QTableView *m_drawGrid = nullptr;
    QTableView *m_hiddenList = nullptr;
    QTableWidget *m_infoGrid = nullptr;
    QLabel *m_versionLabel = nullptr;
    QLabel *m_loadingLabel = nullptr;
    SettingsPage *m_settingsPage = nullptr;
    ResultPage *m_resultPage = nullptr;
    SearchPanel *m_searchPanel = nullptr;
    std::array<PlanPanel *, 3> m_planPanels{};
    LiveDrawView *m_liveDraw = nullptr;
};

}  // namespace ql::ui
