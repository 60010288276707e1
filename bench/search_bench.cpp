// The formula search's hot path on the bundled Chongqing history, as the search panel starts by
// default: the newest 361 draws, start 最近100期, 定位计划 个位, periods 4, code count 4.
//   BackTest/<evaluator>   one candidate's back-test (its PlanCoder prepared), per iteration
//   Candidate/<evaluator>  what a worker does: generate, prepare, back-test (two candidates in
//                          lockstep, giving up on those that cannot reach the limit), list
// Candidate runs on 1 and 2 threads, each with its own generator and back-tester, as the
// search's workers do; items_per_second is candidates per second over all threads.

#include "draws/drawfile.h"
#include "draws/drawtable.h"
#include "formula/evaluatorkind.h"
#include "search/backtest.h"
#include "search/formulagenerator.h"
#include "text/gbk.h"

#include <benchmark/benchmark.h>

#include <random>
#include <stdexcept>

namespace {

using namespace ql::engine;
using formula::EvaluatorKind;

const search::SearchSnapshot &snapshot()
{
    static const search::SearchSnapshot s = [] {
        auto lines = draws::readDrawFile(std::string(QL_DATA_DIR) + "/draws/cqssc-history.txt");
        if (!lines)
            throw std::runtime_error(lines.error());
        draws::DrawTable table;
        for (std::size_t i = lines->size() - 361; i < lines->size(); ++i)
            table.addNewest((*lines)[i].first, (*lines)[i].second);
        search::SearchSettings settings;
        settings.kindName = text::gbk("定位计划");
        settings.startIssue = table.resolveStartIssue(text::gbk("最近100期"));
        settings.periods = "4";
        settings.codeCount = "4";
        settings.limit = "90";
        settings.positions = {false, false, false, false, true};
        return search::SearchSnapshot::take(table, settings);
    }();
    return s;
}

const std::vector<std::string> &formulas()
{
    static const std::vector<std::string> list = [] {
        std::mt19937_64 rng(4001);
        std::vector<std::string> out;
        for (int i = 0; i < 512; ++i)
            out.push_back(search::generateFormula(rng));
        return out;
    }();
    return list;
}

void BackTest(benchmark::State &state, EvaluatorKind evaluator)
{
    const auto &s = snapshot();
    std::vector<formula::PlanCoder> coders;
    for (const auto &f : formulas())
        coders.push_back(formula::PlanCoder::make(f, evaluator));
    search::BackTester tester(s);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tester.run(coders[i]));
        i = (i + 1) % coders.size();
    }
    state.SetItemsProcessed(state.iterations());
}

void Candidate(benchmark::State &state, EvaluatorKind evaluator)
{
    const auto &s = snapshot();
    std::mt19937_64 rng(77 + static_cast<std::uint64_t>(state.thread_index()));
    search::BackTester tester(s);
    std::size_t listed = 0;
    for (auto _ : state) {
        const auto a = formula::PlanCoder::make(search::generateFormula(rng), evaluator);
        const auto b = formula::PlanCoder::make(search::generateFormula(rng), evaluator);
        search::BackTestResult resultA, resultB;
        tester.runPair(a, b, resultA, resultB, true);
        listed += s.listedRow(a.formula(), resultA).has_value() + s.listedRow(b.formula(), resultB).has_value();
    }
    benchmark::DoNotOptimize(listed);
    state.SetItemsProcessed(2 * state.iterations());
}

} // namespace

BENCHMARK_CAPTURE(BackTest, literal, EvaluatorKind::Literal);
BENCHMARK_CAPTURE(BackTest, fast, EvaluatorKind::Fast);
BENCHMARK_CAPTURE(Candidate, literal, EvaluatorKind::Literal)->Threads(1)->Threads(2)->UseRealTime();
BENCHMARK_CAPTURE(Candidate, fast, EvaluatorKind::Fast)->Threads(1)->Threads(2)->UseRealTime();

BENCHMARK_MAIN();
