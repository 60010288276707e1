// A plan run over the whole Chongqing history (5448 draws) with the shipped settings of a kind,
// on the step-by-step evaluator and on the fast path. The window runs plans on its own thread
// when this takes more than a few milliseconds.

#include "draws/drawtable.h"
#include "formula/evaluatorkind.h"
#include "formula/formulaevaluator.h"
#include "formula/plancoder.h"
#include "plans/planwalk.h"
#include "store/settingsstore.h"
#include "store/storeformat.h"

#include "bundledhistory.h"

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

using namespace ql::engine;

const draws::DrawTable &history()
{
    return ql::bench::bundledHistory();
}

// The kind's settings from the shipped default store, read through the store itself.
store::PlanSettings shippedSettings(plans::PlanKind kind)
{
    store::SettingsStore s;
    const bool opened = s.openCopy(store::defaultStoreBytes()).ok();
    auto settings = opened ? s.readPlanSettings(plans::kindInfo(kind).name) : Error {s.lastError()};
    if (!settings)
        throw std::runtime_error("no shipped settings: " + settings.error());
    return *settings;
}

void runKind(benchmark::State &state, plans::PlanKind kind, formula::EvaluatorKind evaluator)
{
    const draws::DrawTable &table = history();
    const store::PlanSettings panel = shippedSettings(kind);
    // The oldest issue that has a draw before it to compute the first plan from.
    const std::string start = table.issueAt(static_cast<long long>(table.drawCount()) - 2);
    std::size_t plansShown = 0;
    for (auto _ : state) {
        plans::PlanRun run = plans::runPlan(table, kind, start, panel, evaluator);
        plansShown = static_cast<std::size_t>(run.hits + run.misses + 1);
        benchmark::DoNotOptimize(run.text.data());
    }
    state.counters["draws"] = static_cast<double>(table.drawCount() - 1);
    state.counters["plans"] = static_cast<double>(plansShown);
}

void applyToGrid(benchmark::State &state)
{
    draws::DrawTable table = history();
    const plans::PlanRun run = plans::runPlan(table, plans::PlanKind::Position,
        table.issueAt(static_cast<long long>(table.drawCount()) - 2), shippedSettings(plans::PlanKind::Position));
    for (auto _ : state)
        plans::applyCells(table, run.cells);
}

// Formulas of the longest length a formula may have, in shapes that are hard on the literal
// reduction or on the compiled one: brackets that never close, deep nesting, groups that leave
// tokens behind for the groups around them (a minus each, or one long run that every group
// around it holds), one flat run of operators over all five letters, and the same joined to a
// text, so that the second pass replaces letters by bytes that are no digits; then joins, flat
// (whose text grows at every join) or nested, and one long run of minus signs.
std::string repeatedTo(std::string_view head, std::string_view unit, std::string_view tail, std::size_t length)
{
    std::string out(head);
    while (out.size() + unit.size() + tail.size() <= length)
        out += unit;
    return out + std::string(tail);
}

std::string longFormula(int shape)
{
    const std::size_t length = formula::kMaxFormulaLength;
    switch (shape) {
    case 0:
        return std::string(length, '(');
    case 1: {
        const std::size_t depth = (length - 1) / 4;
        return std::string(depth, '(') + "A" + repeatedTo("", "+B)", "", 3 * depth);
    }
    case 2: {
        const std::size_t depth = (length - 1) / 3;
        return std::string(depth, '(') + "A" + repeatedTo("", "-)", "", 2 * depth);
    }
    case 3:
        return repeatedTo("A", "+B*C-D/E-A", "", length);
    case 4: {
        const std::size_t depth = length / 4;
        return std::string(depth, '(') + std::string(length - 2 * depth - 1, '.') + "A" + std::string(depth, ')');
    }
    case 5:
        return repeatedTo("\"xy\"$A", "+B*C-D/E-A", "", length);
    case 6:
        return repeatedTo("", "A$1$B$2$C$3$D$4$E$5$", "", length);
    case 7:
        return repeatedTo("", "A$B$C$D$E$", "", length);
    case 8:
        return repeatedTo("", "A$B$", "", length);
    case 9:
        return repeatedTo("", "(A$", "", length);
    default:
        return std::string(length - 1, '-') + "1";
    }
}

constexpr int kLongShapes = 11;

void runLongFormula(benchmark::State &state)
{
    const draws::DrawTable &table = history();
    store::PlanSettings panel = shippedSettings(plans::PlanKind::Position);
    panel.formula = longFormula(static_cast<int>(state.range(0)));
    const std::string start = table.issueAt(static_cast<long long>(table.drawCount()) - 2);
    for (auto _ : state) {
        plans::PlanRun run = plans::runPlan(table, plans::PlanKind::Position, start, panel);
        benchmark::DoNotOptimize(run.text.data());
    }
    state.counters["length"] = static_cast<double>(panel.formula.size());
}

// One plan code of a long formula from nothing: compiling it and its first evaluations, the
// longest a single evaluation takes.
void firstCodes(benchmark::State &state)
{
    const std::string formula = longFormula(static_cast<int>(state.range(0)));
    const std::string draw = history().resultAt(0);
    for (auto _ : state) {
        const auto coder = formula::PlanCoder::make(formula, formula::EvaluatorKind::Fast);
        benchmark::DoNotOptimize(coder.codes(draw, 5));
    }
}

} // namespace

// Shapes: 0 open brackets, 1 nested sums, 2 groups leaving a minus behind, 3 flat over A–E,
// 4 one run left behind inside every group, 5 flat joined to a text, 6 "A$1$B$2$…" joins,
// 7 "A$B$C$D$E$…", 8 "A$B$…", 9 "(A$(A$…" nested joins, 10 16,383 minus signs and a digit.
BENCHMARK(runLongFormula)->DenseRange(0, kLongShapes - 1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(firstCodes)->DenseRange(0, kLongShapes - 1)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_CAPTURE(runKind, position_literal, plans::PlanKind::Position, formula::EvaluatorKind::Literal)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runKind, position_fast, plans::PlanKind::Position, formula::EvaluatorKind::Fast)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runKind, three_star_kill_fast, plans::PlanKind::ThreeStarKill, formula::EvaluatorKind::Fast)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runKind, last_three_sum_literal, plans::PlanKind::LastThreeSum, formula::EvaluatorKind::Literal)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runKind, last_three_sum_fast, plans::PlanKind::LastThreeSum, formula::EvaluatorKind::Fast)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(applyToGrid)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
