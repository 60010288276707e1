#pragma once
// The back-test of one candidate formula over the recent draw history, and the row a listed
// candidate gets in the search's result list (搜索列表框).
//
// A plan (its codes from one draw) stays in force for at most P draws and closes early at the
// first draw that hits it; a closed plan is followed by the plan computed from the draw that
// closed it, starting with the next newer draw. The window still open when the history ends
// counts neither as a hit nor as a miss; its plan is the prediction shown in the row.

#include "draws/drawtable.h"
#include "formula/evaluatorkind.h"
#include "formula/plancoder.h"
#include "formula/planspan.h"
#include "plans/plankind.h"
#include "search/searchvariant.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ql::engine::search {

// The search panel's values when a search starts, as its controls hold them: GBK texts, read
// here with the system's text→number rule.
struct SearchSettings {
    std::string kindName; // 找公式类组合框: chooses the variant (searchRuleFor)
    // 找公式期号组合框 after the start-issue conversion: an issue of the history. Any other text
    // (the empty text, an unconverted "最近40期") tests no draw, so no candidate is listed.
    std::string startIssue;
    std::string periods = "4"; // 找期数编辑框
    std::string codeCount = "4"; // 找码数编辑框
    std::string limit = "90"; // 准确框, percent
    std::string wanted = "100"; // 搜索数编辑框
    plans::Positions positions {}; // 选择框万1, 选择框千1, 选择框百1, 选择框十1, 选择框个1
};

struct BackTestResult {
    int hits = 0;
    int misses = 0;
    // Set by a back-test run with `stopBelowLimit` whose candidate is not listed: it gave up
    // once the rate could no longer reach the limit, or ended under it or without a decided
    // plan. Hits and misses may then be partial, and the plan and start issue are not set.
    bool belowLimit = false;
    // Decided plans by their count of distinct digits (0 to 10), for the honest figures: the
    // chance of a plan depends on nothing else.
    std::array<int, 11> decidedByDigits {};
    std::string planText; // the plan in force for the next draw (GBK: "单", "大" … or digits)
    std::string startIssue; // day sequence number of that plan's first draw, "001" to "120"
};

struct WindowCounts {
    int hits = 0;
    int misses = 0;
};

// What a found formula did beside what chance alone would do, and beside the draws it was not
// chosen on (search/honest.h computes them).
struct HonestFigures {
    // The same back-test on the draws before the search window, started as far from their
    // newest draw; nullopt when the history is too short for it.
    std::optional<WindowCounts> earlier;
    long long earlierDraws = 0; // the draws it tests: as many as the search window's
    int decided = 0; // plans decided in the search window
    double chance = 0; // the mean chance of those plans to be verified by luck alone (0–1)
    double tail = 1; // the chance that plans of those chances verify at least as many
};

// One row of the result list; GBK texts.
struct SearchRow {
    std::string formula; // 公式
    std::string rateText; // 准确率: "66.67", "50", "100"
    std::string planText; // 下期计划
    std::string openedText; // 已开
    // With the honest figures only (a search run with them, backtest --honest):
    std::optional<HonestFigures> honest;
    std::string earlierRateText; // 此前准确率: the earlier window's rate, empty without one
    std::string tailText; // 偶然概率: the tail chance as a percentage, "0.35%", "12%"
};

// hits ÷ (hits + misses) × 100 rounded half away from zero to two decimals and held in single
// precision, as the list compares and shows it (66.67 is held as 66.6699981…). 0 when no plan
// was decided.
float searchRate(int hits, int misses);

// Whether a rate is listed under the limit: rate − limit ≥ −1e-7 on the single-precision rate.
bool reachesLimit(float rate, double limit);

// 已开: the period number the next draw has in the plan that started with `startIssue`, the
// plan report's [H] (plans::nextPeriod).
std::string openedText(std::string_view newestIssue, std::string_view startIssue);

// Whether every draw verifies every plan these settings back-test, whatever the formula
// (plans::planCannotMiss with the variant's rule and the code count): every candidate would be
// listed at 100.
bool searchCannotMiss(const SearchSettings &settings);

// What a search or a back-test reads of the draw table and the panel, copied when the search
// starts so that workers never touch the table the window thread owns: only the draws a
// back-test can reach (from the newest one to the draw before the start issue), their digits
// already turned into the values the variant tests. Immutable once taken; share it freely
// between threads.
//
// Cases the back-test's rule leaves open, resolved as the plan walk resolves them so that a
// found formula's plan run agrees with its row:
// - periods below 1 (and texts that are no number) run as 1; fractions are cut to whole
//   numbers, as the periods editor's whole number;
// - a start issue that is the oldest draw held (no draw before it to compute the first plan
//   from): that draw gives the first plan itself and testing starts with the next newer draw,
//   as if that one had been picked.
class SearchSnapshot {
public:
    static SearchSnapshot take(const draws::DrawTable &table, const SearchSettings &settings);
    // The same search on the history without the search window's draws (the start issue's draw
    // and every newer one), started as far from that history's newest draw as the search
    // starts from the newest: a search from the 20th newest draw is checked on the 20 draws
    // before it. nullopt when that start or the draw before it is not held (or the start issue
    // is not an issue of the history).
    static std::optional<SearchSnapshot> takeEarlier(const draws::DrawTable &table, const SearchSettings &settings);

    const SearchRule &rule() const { return m_rule; }
    long long periods() const { return m_periods; }
    int codeCount() const { return m_codeCount; }
    double limit() const { return m_limit; }
    // Rows after which the search stops: the smallest row count that reaches the number in
    // 搜索数编辑框, at least 1 (the check follows the listing of a row, so "0" still lists one).
    std::uint64_t wantedRows() const { return m_wantedRows; }
    // Index of the first draw tested (0 = newest); −1 when the start issue tests no draw.
    long long firstTestedIndex() const { return m_firstTested; }
    // Draws a back-test tests.
    long long testedDraws() const { return m_firstTested + 1; }
    const std::string &newestIssue() const { return m_newestIssue; }

    // The row of a back-tested candidate, when it is listed: at least one plan decided, the
    // rate reaching the limit, and a formula that evaluates (formulaEvaluates).
    std::optional<SearchRow> listedRow(std::string formula, const BackTestResult &result) const;
    // Whether a back-test with these counts is listed: at least one plan decided and the rate
    // reaching the limit.
    bool listable(int hits, int misses) const;
    // Whether the formula's first pass gives a result for one of the draws the back-test may
    // compute a plan from. One that evaluates for none has the fill digits for every plan:
    // its figures say nothing, so it is never listed and `backtest` gives it no rate.
    bool formulaEvaluates(std::string_view formula) const;

    // The chance that one uniform draw verifies a plan of `distinctDigits` digits by the
    // search's variant and positions (plans::chancePerDraw).
    double drawChance(int distinctDigits) const;
    // The chance that a plan of `distinctDigits` digits is verified within the periods.
    double planChance(int distinctDigits) const;

private:
    friend class BackTester;

    // Draw i of the snapshot is draw offset + i of the table; `start` the index (in the
    // snapshot) of the start issue, −1 when it is not held.
    static SearchSnapshot takeFrom(
        const draws::DrawTable &table, const SearchSettings &settings, long long offset, long long start);

    std::string_view resultAt(long long index) const
    {
        if (index < 0)
            return {};
        const auto i = static_cast<std::size_t>(index);
        return std::string_view(m_results).substr(m_resultBegin[i], m_resultBegin[i + 1] - m_resultBegin[i]);
    }
    // The digits of the plan codes `coder` gives for draw `index` (−1: the empty text).
    unsigned codeSetAt(const formula::PlanCoder &coder, long long index) const
    {
        if (index < 0)
            return coder.codeSet(std::string_view(), m_codeCount);
        return coder.codeSet(m_digits[static_cast<std::size_t>(index)], resultAt(index), m_codeCount);
    }
    // The plan as a bit set of values, from the set of its codes' digits.
    unsigned planMask(unsigned codeSet) const;

    SearchRule m_rule;
    plans::WalkRule m_chanceRule = plans::WalkRule::AllIn; // the plan-chance rule of m_rule
    int m_chanceTested = 0; // positions that rule tests
    std::array<double, 11> m_planChance {}; // by the distinct digits of a plan
    long long m_periods = 1;
    std::string m_periodsText;
    int m_codeCount = 0;
    double m_limit = 0;
    std::uint64_t m_wantedRows = 1;
    std::string m_newestIssue;

    long long m_firstTested = -1;
    long long m_firstPlanDraw = -1; // −1: the empty text (no draws held)
    std::string m_initialStart; // start issue when no plan closes, before the span computation
    std::string m_afterNewest; // newest's day number + 1, before the span computation wraps it

    // Draws 0 … n−1 (newest first): result bytes, their offsets (n + 1 of them), the values
    // each draw gives as a bit set (see BackTester; after padding), the digits read for plan
    // codes, and the day numbers.
    std::string m_results;
    std::vector<std::uint32_t> m_resultBegin;
    static constexpr int kValuePadding = 8; // a block of draws the back-test tests at once
    std::vector<std::uint16_t> m_values; // kValuePadding zeros, then draws 0 … n−1
    std::vector<formula::DrawDigits> m_digits;
    std::vector<std::string> m_days;
};

// Back-tests candidates on one snapshot, reusing its buffers: no allocation per draw. Each
// back-tester owns its plan span; use one per thread.
class BackTester {
public:
    explicit BackTester(const SearchSnapshot &snapshot)
        : m_snapshot(&snapshot)
    {
    }

    // With `stopBelowLimit` the walk ends at the first miss after which even a hit on every
    // remaining draw would leave the rate under the snapshot's limit: such a candidate can
    // never be listed, and the search need not finish it; a candidate that ends unlisted gets
    // no plan text either.
    BackTestResult run(const formula::PlanCoder &coder, bool stopBelowLimit = false);
    // Only the hits and misses of run(): no plan text, no start issue.
    WindowCounts counts(const formula::PlanCoder &coder) const;
    // Candidates from `next` (which fills the slot it is given and returns true, or returns false
    // when there are no more; the slot may still hold an earlier candidate, whose coder it may
    // reuse), each tested as run() tests it, two at a time: the processor
    // overlaps their plan computations, so two take well under twice the time of one. `done`
    // gets each candidate's result as soon as it is known, with the candidate's place in the
    // order `next` gave them (from 0); a candidate stays in its slot until then.
    using CandidateSource = std::function<bool(std::optional<formula::PlanCoder> &)>;
    using CandidateSink = std::function<void(std::uint64_t, const formula::PlanCoder &, BackTestResult &&)>;
    void runStream(const CandidateSource &next, const CandidateSink &done, bool stopBelowLimit = false);
    // Two candidates through runStream.
    void runPair(const formula::PlanCoder &a, const formula::PlanCoder &b, BackTestResult &resultA,
        BackTestResult &resultB, bool stopBelowLimit = false);

private:
    // One candidate's walk from the oldest tested draw to the newest, stopped wherever it needs
    // the plan from a draw, so that two walks can share the plan computations.
    struct Walk {
        const formula::PlanCoder *coder = nullptr;
        BackTestResult result;
        long long next = -1; // the next draw to test; −1: the walk has ended
        long long planDraw = -1; // the draw whose codes give the plan from `next` on
        long long closedAt = -1; // where the last window closed
        bool closedHit = false;
    };
    Walk startWalk(const formula::PlanCoder &coder) const;
    // Tests draws under the plan of `codeSet` until a window closes (or the history ends).
    template <SearchVariant V> void advance(Walk &w, unsigned codeSet, bool stopBelowLimit) const;
    template <SearchVariant V> void finishWalk(Walk &w, bool stopBelowLimit) const;
    void walkToEnd(Walk &w, bool stopBelowLimit) const;
    template <SearchVariant V> void stream(const CandidateSource &next, const CandidateSink &done, bool stopBelowLimit);
    BackTestResult result(Walk &w, bool stopBelowLimit);

    const SearchSnapshot *m_snapshot;
    formula::PlanSpan m_span;
    std::string m_codes;
    // Start issues by where the last plan closed: (draw + 1) × 2, plus 1 after a hit.
    std::vector<std::optional<std::string>> m_startIssues;
};

// One candidate formula back-tested on its own.
BackTestResult backTest(const SearchSnapshot &snapshot, std::string_view formula,
    formula::EvaluatorKind evaluator = formula::EvaluatorKind::Fast);

} // namespace ql::engine::search
