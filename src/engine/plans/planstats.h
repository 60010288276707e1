#pragma once
// Honest statistics of a plan run: how often a plan of the same shape would be verified by
// pure chance, next to the run's own accuracy, and its streaks of misses. Shown under the
// result box; never part of the report text.

#include "plans/plankind.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ql::engine::plans {

// What the formula search found about a formula taken from its list, for that search's
// settings: how the formula did on the draws before the ones it was chosen on, and how likely
// plans of pure chance were to do as well as it did on those.
struct SearchFinding {
    long long earlierDraws = 0; // the earlier window's draws: as many as the search tested
    std::optional<double> earlierPercent; // nullopt without an earlier window or a plan decided in it
    double tail = 1; // the chance of doing at least as well by luck alone
};

struct PlanStatistics {
    int decidedPlans = 0;
    int hits = 0;
    // Expected accuracy in percent if every draw were uniform and independent: the mean, over
    // the decided plans, of each plan's chance to be verified within its periods. With no plan
    // decided yet, the chance of the open plan.
    double chancePercent = 0;
    int longestMissStreak = 0; // consecutive missed plans
    int currentStreak = 0; // length of the run of equal verdicts the decided plans end with
    bool currentStreakHits = false;
    // False when the formula holds none of the letters A–E: every plan is then the same
    // digits whatever was drawn, which the accuracy alone does not show.
    bool formulaReadsDraws = true;
    // False when the formula fails to evaluate for every draw the run computes a plan from:
    // every plan is then the fill digits, whatever was drawn.
    bool formulaEvaluates = true;
    // Every draw verifies every plan of the run's rule and code count (planCannotMiss).
    bool cannotMiss = false;
    // Set by the caller when the formula came from the formula search's list.
    std::optional<SearchFinding> finding;
};

// Whether a formula holds one of the letters A–E (either case), the only part of it that
// draws change.
bool readsDrawLetters(std::string_view formula);

// Whether every draw verifies every plan of `rule` with `codeCount` codes, whatever the
// formula gives, so that its accuracy means nothing: a none-in plan of no codes kills no digit;
// an all-in, any-in or 后三和尾 plan of ten codes or more holds every digit. (单双 and 大小 plans
// name one label whatever their codes.) Tested positions are not looked at: a plan that tests
// none is refused before it runs.
bool planCannotMiss(WalkRule rule, int codeCount);

// Watches the first pass of a formula over the draws plans are computed from: whether it
// gives a result for one of them that leaves a digit key (not just signs and points). One that evaluates for none has
// every plan made of the fill digits alone, whatever was drawn. Asked only until one draw gives a result, so a sound
// formula costs one evaluation, a failing one one per distinct text.
class FirstPassWatch {
public:
    explicit FirstPassWatch(std::string_view formula);
    ~FirstPassWatch();
    FirstPassWatch(const FirstPassWatch &) = delete;
    FirstPassWatch &operator=(const FirstPassWatch &) = delete;
    void see(std::string_view draw);
    bool evaluates() const { return m_evaluates; }

private:
    struct State;
    std::string m_formula;
    bool m_evaluates = false;
    std::unique_ptr<State> m_state;
};

// The warnings a run's figures carry, GBK, each a whole line's text: planCannotMiss, then a
// formula that evaluates for no draw. Empty when the figures mean what they say.
std::vector<std::string> figureWarnings(const PlanStatistics &stats);

// Distinct digits 0-9 in a plan's digit text.
int distinctDigits(std::string_view digits);

// Chance that one uniform draw verifies a plan of `k` distinct digits under `rule` with
// `tested` positions: the one rule of plan runs and formula searches alike. With no position
// tested every draw verifies an all-in plan (the search's rule); 单双 and 大小 plans are
// verified when each tested digit has the plan's label.
double chancePerDraw(WalkRule rule, int k, int tested);

// Chance that such a plan is verified within `periods` draws: 1 − (1 − q)^periods.
double chancePerPlan(WalkRule rule, int k, int tested, long long periods);

// Collects the verdicts of a run in order.
class StatisticsBuilder {
public:
    StatisticsBuilder(WalkRule rule, int tested, long long periods);
    void decided(std::string_view planDigits, bool hit);
    PlanStatistics finish(std::string_view openPlanDigits) const;

private:
    WalkRule m_rule;
    int m_tested;
    long long m_periods;
    PlanStatistics m_stats;
    std::array<double, 11> m_chanceByDigits {}; // a plan holds 0 to 10 distinct digits
    double m_chanceSum = 0;
    int m_missRun = 0;
};

// A percentage rounded half away from zero to two decimals, held in single precision and
// written with at most six significant digits ("66.67", "50", "100").
std::string percentText(double percent);

// A probability as a percentage with two significant digits and no trailing zeros ("0.35%",
// "12%", "100%"); below one in a million it reads "<0.0001%", which a narrow column holds.
std::string chancePercentText(double probability);

// One line in Chinese (GBK), e.g.
// "随机基准：同形计划纯凭运气的准确率 27.1%，本次 33.33%；最长连错 4 次，当前连对 1 次", led by
// "公式中没有A–E，计划不随开奖变化；" when the formula reads no draw, or by the figureWarnings
// each followed by "；"; a search's finding follows
// as "；找公式时此前20期准确率 85.71%，偶然概率 12%".
std::string statisticsLine(const PlanStatistics &stats);

} // namespace ql::engine::plans
