#include "plans/currentplan.h"

#include "plans/panelrules.h"

namespace ql::engine::plans {

CurrentPlanRun runCurrentPlan(draws::DrawTable &table, store::SettingsStore &store, PlanKind kind,
    std::string_view startIssue, const store::PlanSettings &panel)
{
    CurrentPlanRun out;
    out.run = runPlan(table, kind, startIssue, panel);
    if (out.run.status == RunStatus::NoStartIssue)
        return out;
    const PlanKindInfo &info = kindInfo(kind);
    if (info.tab == 0 && kind != PlanKind::FivePoison)
        out.searchBoxes = testedPositions(kind, panel.position);
    if (out.run.status == RunStatus::Done)
        applyCells(table, out.run.cells);
    out.stored = saveKindSettings(store, kind, panel);
    return out;
}

} // namespace ql::engine::plans
