#pragma once
// The three plan tabs at work: loading a kind's stored settings into its panel, the position
// box rules, favourites, and the plan run behind "开始计划号码" (RunCurrentPlan) with its
// report, grid cells and the settings written back.

#include "plans/plankind.h"

#include <QObject>

#include <array>

namespace ql::ui {

class MainWindow;
class PlanPanel;

class PlanTabs : public QObject {
    Q_OBJECT
public:
    explicit PlanTabs(MainWindow &window);

    // LoadKindSettings: the kind's position choices, favourites and stored values into its
    // panel.
    void loadKindSettings(engine::plans::PlanKind kind);
    // RunCurrentPlan: the plan of the selected kind of the current plan tab.
    void runCurrentPlan();

    void saveFavourite(int tab);
    void deleteChosenFavourite(int tab);
    void pickFavourite(int tab, int listIndex);

    // The kind whose radio button is checked on a panel.
    engine::plans::PlanKind checkedKind(int tab) const;

signals:
    // A run has filled the result box (the chat sender types it after a new draw).
    void planRan();

private:
    void onUpperTabChanged(int index);
    void onPositionBoxClicked(int tab, int box);
    void runTab(int tab);
    PlanPanel *panel(int tab) const;

    MainWindow &m_window;
};

}  // namespace ql::ui
