#pragma once
// The plan walk: replays a plan over the draw history from a start issue to the newest draw,
// verifies every draw against the plan of its period, and writes the report text of the
// result box (结果编辑框) and the grid's 计划 and 验 cells. Pure: the draw table is only read;
// the caller applies the cells (applyCells) and shows the text. Each run owns its own plan
// span, so runs and formula searches on other threads never disturb each other.

#include "draws/drawtable.h"
#include "formula/evaluatorkind.h"
#include "formula/plancoder.h"
#include "formula/planspan.h"
#include "plans/plankind.h"
#include "plans/planstats.h"
#include "store/settingsstore.h"

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ql::engine::plans {

// The values a run reads from its panel, already turned into what the walk needs. GBK texts.
struct WalkInputs {
    std::string startIssue; // an issue text (after the start-issue conversion)
    // The periods editor's text: its whole number, with anything below 1 (non-numbers
    // included) running as 1.
    std::string periods;
    int codeCount = 0; // below 0 counts as 0: an empty plan
    std::string formula;
    Positions positions {}; // tested positions; for the tab-2 kinds the ticked boxes
    WalkRule rule = WalkRule::AllIn;
    // The report's position label without "杀" (added here for the none-in rule). nullopt
    // builds it from the ticked positions and refuses when none is ticked (任选计划). The
    // special rules always build it that way (后三和尾 then writes "后三和尾").
    std::optional<std::string> positionLabel;
    std::string signature;
    std::string leftSymbol;
    std::string rightSymbol;
    std::string hitMark;
    std::string missMark;
    std::string runningMark;
    std::string note;
    formula::EvaluatorKind evaluator = formula::EvaluatorKind::Fast;
    // Set by another thread when nobody wants this run any more (a newer run took its place):
    // the walk gives up between two plans with RunStatus::Stopped.
    const std::atomic<bool> *stop = nullptr;
};

enum class RunStatus {
    Done,
    NoStartIssue, // "请选择要开始计划的期号！" (runPlan only)
    NoPositionTicked, // "请选择一个号码位置进行投注计划！"
    Stopped, // WalkInputs::stop was set: nothing to show
};

// One row of the grid as the run leaves it: 计划 = planText, 验 = "√" (hit) or "×".
struct PlanCell {
    std::size_t index = 0; // draw index, 0 = newest
    std::string planText;
    bool hit = false;
};

struct PlanRun {
    RunStatus status = RunStatus::Done;
    // The whole text of the result box: report lines, summary line, note. CRLF line ends.
    std::string text;
    // In the order the run writes them: from the start issue towards the newest draw.
    std::vector<PlanCell> cells;
    int hits = 0;
    int misses = 0;
    std::string openPlan; // plan text of the plan still running (the prediction)
    // Lines of `text` (from 0) holding the running line, the prediction players look for, and
    // the summary line under it.
    std::size_t runningLine = 0;
    std::size_t summaryLine = 0;
    PlanStatistics statistics;
};

// The walk of every rule. For 单双计划, 大小计划 and 后三和尾 the plan text is a property of the
// plan digits and each draw gives one value to look for in it. Refuses only a ticked-box label
// with no box ticked, which the special rules always use.
PlanRun walkPlan(const draws::DrawTable &table, const WalkInputs &in);

// The whole run of a kind from its panel's values (position: the choice text on tabs 0 and 1,
// the five-character mask on tab 2): refuses an empty start issue, picks rule, tested
// positions, label and code count of the kind, then walks. The caller applies the
// start-issue conversion first.
PlanRun runPlan(const draws::DrawTable &table, PlanKind kind, std::string_view startIssue,
    const store::PlanSettings &panel, formula::EvaluatorKind evaluator = formula::EvaluatorKind::Fast,
    const std::atomic<bool> *stop = nullptr);

// The inputs runPlan walks with.
WalkInputs walkInputsFor(PlanKind kind, std::string_view startIssue, const store::PlanSettings &panel,
    formula::EvaluatorKind evaluator = formula::EvaluatorKind::Fast);

// Writes the cells into the table, in order (plan cell, then verdict).
void applyCells(draws::DrawTable &table, const std::vector<PlanCell> &cells);

// ---- pieces of the walk, for callers that show them and for tests ----

// What goes into the grid and the report for a plan of `digits`: the digits themselves, or
// for 单双计划 "单"/"双" by the last digit, for 大小计划 "大"/"小" by the first digit (an empty
// plan gives "双" and "小").
std::string planText(WalkRule rule, std::string_view digits);

// The value the special rules look for in the plan text: 单双/大小 of the highest-order ticked
// position's digit, or the last digit of 百 + 十 + 个. Non-digits and missing characters count
// as 0. Empty for the other rules.
std::string drawValue(WalkRule rule, std::string_view result, const Positions &positions);

// H, the period the next draw falls in for the open plan that started with the day number
// `startIssue` ("001" to "120"), counted over midnight (120 draws a day): the running line's
// [H] and the search list's 已开.
long long nextPeriod(std::string_view newestIssue, std::string_view startIssue);

// Whether a draw result hits a plan text by the rule.
bool isHit(WalkRule rule, std::string_view result, const Positions &positions, std::string_view planText);

// The accuracy text of the summary line: hits / (hits + misses) × 100 rounded half away from
// zero to two decimals, held in single precision, written with at most six significant digits
// ("66.67", "50", "100"). "0" when no plan was decided.
std::string accuracyText(int hits, int misses);

} // namespace ql::engine::plans
