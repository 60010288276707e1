// Formula evaluation and plan codes: the literal evaluator against the fast path, for formulas
// of the search's shape with 1 to 5 operators, on the draws of a real history.
//   bench/formula_bench --benchmark_filter=Codes

#include "formula/evaluatorkind.h"
#include "formula/fastformula.h"
#include "formula/formulaevaluator.h"
#include "formula/plancoder.h"
#include "search/formulagenerator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

using namespace ql::engine::formula;

namespace {

constexpr std::size_t kFormulas = 256;
// A back-test runs one formula over consecutive draws (the search's "recent 100 draws").
constexpr std::size_t kDrawsPerFormula = 100;

// Next (formula, draw) position in the order a back-test visits them.
void advance(std::size_t &formula, std::size_t &draw, std::size_t &run, std::size_t formulas, std::size_t draws)
{
    // The draw moves on every iteration, but the formula moves on only every kDrawsPerFormula
    // calls. With 2000 draws, after 100 calls the position is formula 1, draw 100. Both indices
    // wrap by modulo.
    draw = (draw + 1) % draws;
    if (++run == kDrawsPerFormula) {
        run = 0;
        formula = (formula + 1) % formulas;
    }
}

const std::vector<std::string> &historyDraws()
{
    // The lambda runs once, on the first call, and every benchmark then shares the same vector;
    // C++ makes this static initialisation thread-safe.
    static const std::vector<std::string> draws = [] {
        std::vector<std::string> out;
        std::ifstream in(std::string(QL_DATA_DIR) + "/draws/cqssc-history.txt");
        std::string line;
        // At most 2000 draws are kept. A line is kept only when it has two whitespace-separated
        // fields and the second is exactly five characters long. A missing file yields nothing
        // here.
        while (std::getline(in, line) && out.size() < 2000) {
            std::istringstream fields(line);
            std::string issue, result;
            if (fields >> issue >> result && result.size() == 5)
                out.push_back(result);
        }
        // When the file gives no draws, 2000 draws come from a fixed seed instead. 10000 + rng() %
        // 90000 lies in 10000..99999, so each one is five digits whose first digit is never 0.
        if (out.empty()) {
            std::mt19937_64 rng(1);
            for (int i = 0; i < 2000; ++i)
                out.push_back(std::to_string(10000 + rng() % 90000).substr(0, 5));
        }
        return out;
    }();
    return draws;
}

// Formulas from the search's own generator with exactly `operators` operators.
const std::vector<std::string> &formulasWith(int operators)
{
    // There is one cached list per operator count, indexed 0 to 5, so `operators` must stay in
    // that range.
    static std::vector<std::string> byCount[6];
    auto &list = byCount[operators];
    if (list.empty()) {
        // The seed comes from the operator count, so each count gets the same list on every run.
        std::mt19937_64 rng(static_cast<std::uint64_t>(operators) * 7919);
        while (list.size() < kFormulas) {
            std::string f = ql::engine::search::generateFormula(rng);
            if (std::count_if(f.begin(), f.end(),
                    [](char c) { return std::string_view("+-*/").find(c) != std::string_view::npos; })
                == operators)
                list.push_back(std::move(f));
        }
    }
    return list;
}

void EvaluateLiteral(benchmark::State &state)
{
    const auto &formulas = formulasWith(static_cast<int>(state.range(0)));
    const auto &draws = historyDraws();
    // Letters are replaced before timing starts, so the timed loop measures only the evaluation of
    // ready text. Formula i with draw k uses draw (i*100+k) mod the draw count: with i=3, k=5 and
    // 2000 draws, that is draw 305.
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < formulas.size(); ++i) {
        for (std::size_t k = 0; k < kDrawsPerFormula; ++k)
            texts.push_back(
                codesteps::substituteLetters(formulas[i], draws[(i * kDrawsPerFormula + k) % draws.size()]));
    }
    FormulaEvaluator ev;
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ev.evaluate(texts[i]));
        i = (i + 1) % texts.size();
    }
}

void EvaluateFast(benchmark::State &state)
{
    const auto &formulas = formulasWith(static_cast<int>(state.range(0)));
    const auto &draws = historyDraws();
    std::vector<FastFormula> compiled;
    // Compilation happens outside the timed loop, so only evaluation is measured.
    for (const auto &f : formulas)
        compiled.push_back(*FastFormula::compile(f, true));
    std::vector<Slots> slots;
    for (const auto &d : draws) {
        Slots s;
        // Each result character '0'..'9' becomes its digit value 0..9 in slot k.
        for (std::size_t k = 0; k < 5; ++k)
            s[k] = static_cast<std::int8_t>(d[k] - '0');
        slots.push_back(s);
    }
    std::size_t i = 0, j = 0, run = 0;
    // The text buffer is reused. The timed work includes turning the result into text, which keeps
    // it comparable to the literal evaluator.
    char text[kResultTextCapacity];
    for (auto _ : state) {
        FastResult r;
        benchmark::DoNotOptimize(compiled[i].evaluate(slots[j], r));
        benchmark::DoNotOptimize(resultTextInto(r, text));
        advance(i, j, run, compiled.size(), slots.size());
    }
}

void CodesLiteral(benchmark::State &state)
{
    const auto &formulas = formulasWith(static_cast<int>(state.range(0)));
    const auto &draws = historyDraws();
    std::size_t i = 0, j = 0, run = 0;
    for (auto _ : state) {
        // Each call starts from the raw formula and draw and asks for 5 codes, so any preparation
        // is timed as well.
        benchmark::DoNotOptimize(formulaToCodes(formulas[i], draws[j], 5));
        advance(i, j, run, formulas.size(), draws.size());
    }
}

// Fast coders for the benchmark's formulas with `operators` operators.
std::vector<PlanCoder> fastCoders(int operators)
{
    std::vector<PlanCoder> coders;
    for (const auto &f : formulasWith(operators))
        coders.push_back(PlanCoder::make(f, EvaluatorKind::Fast));
    return coders;
}

void CodesFast(benchmark::State &state)
{
    // The coders are built before timing, one per formula, in the same order as formulasWith.
    const auto coders = fastCoders(static_cast<int>(state.range(0)));
    const auto &draws = historyDraws();
    std::size_t i = 0, j = 0, run = 0;
    // `out` lives across iterations and is handed to codes() each time.
    std::string out;
    for (auto _ : state) {
        coders[i].codes(draws[j], 5, out);
        benchmark::DoNotOptimize(out.data());
        advance(i, j, run, coders.size(), draws.size());
    }
}

// The codes as a digit set, as the search's back-test takes them.
void CodeSetFast(benchmark::State &state)
{
    const auto coders = fastCoders(static_cast<int>(state.range(0)));
    const auto &draws = historyDraws();
    std::size_t i = 0, j = 0, run = 0;
    for (auto _ : state) {
        // This is the same walk as CodesFast, but through codeSet.
        benchmark::DoNotOptimize(coders[i].codeSet(draws[j], 5));
        advance(i, j, run, coders.size(), draws.size());
    }
}

// Preparing a candidate formula, once per formula in the search.
void PlanCoderMake(benchmark::State &state)
{
    const auto &formulas = formulasWith(static_cast<int>(state.range(0)));
    std::size_t i = 0;
    for (auto _ : state) {
        // Building a coder is the work being timed; DoNotOptimize on its address keeps it from
        // being dropped.
        auto coder = PlanCoder::make(formulas[i], EvaluatorKind::Fast);
        benchmark::DoNotOptimize(&coder);
        i = (i + 1) % formulas.size();
    }
}

} // namespace

// DenseRange(1, 5) runs each benchmark for 1, 2, 3, 4 and 5 operators.
BENCHMARK(EvaluateLiteral)->DenseRange(1, 5)->ArgName("operators");
BENCHMARK(EvaluateFast)->DenseRange(1, 5)->ArgName("operators");
BENCHMARK(CodesLiteral)->DenseRange(1, 5)->ArgName("operators");
BENCHMARK(CodesFast)->DenseRange(1, 5)->ArgName("operators");
BENCHMARK(CodeSetFast)->DenseRange(1, 5)->ArgName("operators");
// The step of 2 gives only 1, 3 and 5 operators.
BENCHMARK(PlanCoderMake)->DenseRange(1, 5, 2)->ArgName("operators");

BENCHMARK_MAIN();
