/*
 * Does a plan tab's run in two steps. runCurrentPlan walks the plan with runPlan and hands the
 * result to completePlanRun, which writes a finished run's cells into the draw table and stores
 * the panel's values as the kind's settings.
 */
#include "plans/currentplan.h"

#include "plans/panelrules.h"

#include <utility>

namespace ql::engine::plans {

CurrentPlanRun runCurrentPlan(draws::DrawTable &table, store::SettingsStore &store, PlanKind kind,
    std::string_view startIssue, const store::PlanSettings &panel)
{
    return completePlanRun(table, store, kind, panel, runPlan(table, kind, startIssue, panel));
}

CurrentPlanRun completePlanRun(
    draws::DrawTable &table, store::SettingsStore &store, PlanKind kind, const store::PlanSettings &panel, PlanRun run)
{
    CurrentPlanRun out;
    out.run = std::move(run);
    // Both refusals return with stored left nullopt, changing neither the table nor the store.
    if (out.run.status == RunStatus::NoStartIssue || out.run.status == RunStatus::Stopped)
        return out;
    const PlanKindInfo &info = kindInfo(kind);
    // Only tab-0 kinds other than FivePoison report their tested positions.
    if (info.tab == 0 && kind != PlanKind::FivePoison)
        out.searchBoxes = testedPositions(kind, panel.position);
    if (out.run.status == RunStatus::Done)
        applyCells(table, out.run.cells);
    // An over-long formula stops all storing: none of the panel's other values are saved either,
    // though the run's cells are already in the table.
    if (const std::size_t room = store.formulaRoom(panel); panel.formula.size() > room) {
        out.stored = Error {"公式太长，无法保存到设置（最多 " + std::to_string(room) + " 个字符）；本次计划照常运行。"};
        out.unstoredFormula = panel.formula;
        return out;
    }
    out.stored = saveKindSettings(store, kind, panel);
    return out;
}

} // namespace ql::engine::plans
