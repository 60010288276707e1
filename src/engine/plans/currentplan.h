#pragma once
// The plan run of one plan tab as its button does it, without windows. The
// walk, the grid cells written into the table, and the panel's values stored back as the
// kind's settings, with what the windows must show of it.

#include "draws/drawtable.h"
#include "plans/plankind.h"
#include "plans/planwalk.h"
#include "result.h"
#include "store/settingsstore.h"

#include <optional>
#include <string>
#include <string_view>

namespace ql::engine::plans {

struct CurrentPlanRun {
    // Done: the report and statistics to show, its cells already in the table. Otherwise the
    // refusal to show (its message in planmessages.h).
    PlanRun run;
    // What the search panel's position boxes show afterwards: the positions a positional
    // kind (定位计划 to 五星计划) tested, none after any other run.
    Positions searchBoxes {};
    // The panel's values written into the kind's record: not tried (nullopt) when the run was
    // refused for want of a start issue; tried, and to be reported when it fails, otherwise.
    std::optional<Result<void>> stored;
    // Set, with `stored` failing, when the formula alone is what does not fit the store: a
    // formula can be run at any length, so the run stands and only its storing is refused.
    // The windows say so once per formula, not at every rerun.
    std::string unstoredFormula;
};

// `startIssue` is the panel's start selector after the start-issue conversion; `panel` its
// values as typed (the position: the choice text on tabs 0 and 1, the mask on tab 2).
CurrentPlanRun runCurrentPlan(draws::DrawTable &table, store::SettingsStore &store, PlanKind kind,
    std::string_view startIssue, const store::PlanSettings &panel);

// The same in two halves, for a caller that walks elsewhere: `run` is what runPlan gave for
// these values over a table holding the same draws as `table` (a copy, say, walked on a
// worker); this applies it to the table and the store. A stopped run changes nothing.
CurrentPlanRun completePlanRun(
    draws::DrawTable &table, store::SettingsStore &store, PlanKind kind, const store::PlanSettings &panel, PlanRun run);

} // namespace ql::engine::plans
