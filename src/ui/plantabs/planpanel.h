#pragma once
// One plan settings panel (the pages "定胆计划", "杀胆计划", "其它计划" of 选择夹2): the kinds'
// radio buttons, the editors of the selected kind's settings, its favourite formulas, and
// loading a kind's stored settings. A plan run reads the panel through inputs(); the panel
// never writes the kind's settings itself.

#include "plans/plankind.h"
#include "search/searchpanelrules.h"
#include "store/settingsstore.h"

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QButtonGroup;
class QComboBox;
class QLineEdit;

namespace ql::engine::draws {
class DrawTable;
}

namespace ql::ui {

class PositionBoxes;
class SafePlainTextEdit;
class StartIssueBox;

// What a plan run reads from a panel. GBK texts, as typed.
struct PlanInputs {
    engine::plans::PlanKind kind = engine::plans::PlanKind::Position;
    std::string startIssue;
    engine::store::PlanSettings values; // the position: the choice text, or the mask on tab 2
    // What the formula search found about the formula, while the panel runs the kind and
    // formula it took from the search.
    std::optional<engine::plans::SearchFinding> finding;
};

class PlanPanel : public QWidget {
    Q_OBJECT
public:
    // `tab` is 0, 1 or 2: the panel shows that tab's kinds, and its control names end in tab + 1.
    PlanPanel(
        int tab, engine::store::SettingsStore &store, const engine::draws::DrawTable &draws, QWidget *parent = nullptr);

    int tab() const { return m_tab; }
    engine::plans::PlanKind checkedKind() const;

    // The kind's position choices, favourites and stored values, into the panel.
    void loadKindSettings(engine::plans::PlanKind kind);
    // The panel's tab became current: with an empty formula, the selected kind is loaded, so
    // the panel never shows one kind's settings under another kind's button.
    void visit();
    // The start-issue conversion on 计划开始期号N.
    void resolveStartIssue();
    // A new history: the start selector's first entry, converted.
    void resetStartIssue();

    PlanInputs inputs() const;
    // 使用当前公式: the handed-over kind is selected and loaded, then takes the search's values.
    void takeFormula(const engine::search::FormulaHandOver &handOver);

signals:
    // 搜索新的计划公式.
    void searchRequested(const engine::search::SearchSeed &seed);

private:
    void buildControls();
    void checkKind(engine::plans::PlanKind kind);
    void onPositionBoxClicked(int box);
    void saveFavourite();
    void deleteChosenFavourite();
    void pickFavourite(int listIndex);
    void requestSearch();

    int m_tab;
    engine::store::SettingsStore &m_store;
    const engine::draws::DrawTable &m_draws;
    std::vector<engine::plans::PlanKind> m_kinds;
    QButtonGroup *m_kindButtons = nullptr;
    QComboBox *m_formula = nullptr;
    StartIssueBox *m_startIssue = nullptr;
    QLineEdit *m_periods = nullptr;
    QLineEdit *m_codeCount = nullptr;
    QComboBox *m_position = nullptr; // tabs 0 and 1
    PositionBoxes *m_boxes = nullptr; // tab 2
    QLineEdit *m_signature = nullptr;
    QLineEdit *m_left = nullptr;
    QLineEdit *m_right = nullptr;
    QLineEdit *m_hit = nullptr;
    QLineEdit *m_miss = nullptr;
    QLineEdit *m_running = nullptr;
    SafePlainTextEdit *m_note = nullptr;
    // The last formula taken from the search, with its kind and what the search found.
    std::optional<engine::search::FormulaHandOver> m_taken;
};

} // namespace ql::ui
