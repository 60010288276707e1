#pragma once
// The page "找公式" of 选择夹3: the formula search's settings, its start/stop button and the
// results list 搜索列表框. It runs the search itself; a formula the user takes goes out as
// formulaChosen for its plan panel to run.

#include "search/resultsort.h"
#include "search/searchloop.h"
#include "search/searchpanelrules.h"

#include <QWidget>

#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QTimer;
class QTreeView;

namespace ql::engine::draws {
class DrawTable;
}
namespace ql::engine::store {
class SettingsStore;
}

namespace ql::ui {

class PositionBoxes;
class SearchResultsModel;
class StartIssueBox;

class SearchPage : public QWidget {
    Q_OBJECT
public:
    SearchPage(engine::store::SettingsStore &store, const engine::draws::DrawTable &draws, QWidget *parent = nullptr);
    ~SearchPage() override;

    // The search-stop action of a new draw.
    void stopSearch();
    // A plan run shows the positions it tested (none after a run on the kill or other tab).
    // Only the boxes change: the position list keeps its entry, which 使用当前公式 hands over.
    void showTestedPositions(const engine::plans::Positions &tested);
    // A new history: the start selector's entry converted, whatever the user chose or typed.
    void historyLoaded();
    // Takes over the plan panel's kind, position and settings.
    void seedFrom(const engine::search::SearchSeed &seed);

signals:
    // 使用当前公式 with a kind chosen: its plan panel takes the formula and runs it.
    void formulaChosen(const engine::search::FormulaHandOver &handOver);
    // 使用当前公式 with a separator chosen: nothing to hand over; the shown plan runs.
    void planRunRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    // The 公式 column takes the list's width the other columns leave, at least its first width.
    void fitFormulaColumn();
    void selectSearchKind();
    // The kind of the entry shown; nullopt for a separator.
    std::optional<engine::plans::PlanKind> chosenKind() const;
    void applySearchPosition();
    void toggleSearch();
    engine::search::SearchSettings settingsShown() const;
    void startLoop(const engine::search::SearchSettings &settings);
    void drainResults();
    void endSearch();
    void showCurrentFormula();
    void showChanceFigures();
    void sortResults(int column);
    void useCurrentFormula();

    engine::store::SettingsStore &m_store;
    const engine::draws::DrawTable &m_draws;

    QComboBox *m_kind = nullptr;
    QFrame *m_choiceFrame = nullptr;
    QComboBox *m_position = nullptr;
    QFrame *m_boxFrame = nullptr;
    PositionBoxes *m_boxes = nullptr;
    StartIssueBox *m_startIssue = nullptr;
    QLineEdit *m_periods = nullptr;
    QLineEdit *m_codeCount = nullptr;
    QLineEdit *m_limit = nullptr;
    QLineEdit *m_wanted = nullptr;
    QLabel *m_progress = nullptr;
    QLineEdit *m_chosen = nullptr;
    QPushButton *m_toggle = nullptr;
    QLabel *m_testing = nullptr;
    QTreeView *m_list = nullptr;
    QLabel *m_chance = nullptr;
    SearchResultsModel *m_results = nullptr;
    QTimer *m_formulaTimer = nullptr;

    engine::search::SearchLoop m_loop;
    bool m_running = false;
    // 搜索数编辑框's text when the running search started: the figure it searches for, whatever
    // the editor shows meanwhile.
    std::string m_runningWanted;
    // A search started while the one before it is still stopping: it starts as that one ends.
    std::optional<engine::search::SearchSettings> m_pendingStart;
    // What the search being replaced still reports goes nowhere.
    bool m_dropUntilEnd = false;
    engine::search::SortDirection m_sort;
};

} // namespace ql::ui
