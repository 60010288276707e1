// A plan run over the whole Chongqing history (5448 draws) with the shipped settings of a kind,
// on the step-by-step evaluator and on the fast path. The window runs plans on its own thread
// when this takes more than a few milliseconds.

#include "draws/drawfile.h"
#include "draws/drawtable.h"
#include "formula/evaluatorkind.h"
#include "plans/planwalk.h"
#include "store/settingsstore.h"
#include "store/storeformat.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

using namespace ql::engine;

const draws::DrawTable &history()
{
    static const draws::DrawTable table = [] {
        auto lines = draws::readDrawFile(std::string(QL_DATA_DIR) + "/draws/cqssc-history.txt");
        if (!lines)
            throw std::runtime_error(lines.error());
        draws::DrawTable t;
        for (const auto &[issue, result] : *lines)
            t.addNewest(issue, result);
        return t;
    }();
    return table;
}

// The kind's settings from the shipped default store, read through the store itself.
store::PlanSettings shippedSettings(plans::PlanKind kind)
{
    const auto path = std::filesystem::temp_directory_path() / "qingluan-plans-bench.ini";
    {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        const std::string &bytes = store::defaultStoreBytes();
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    store::SettingsStore s;
    const bool opened = s.openStore(path).ok();
    auto settings = opened ? s.readPlanSettings(plans::kindInfo(kind).name) : Error {s.lastError()};
    std::filesystem::remove(path);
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

} // namespace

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
