#include "plans/planstats.h"

#include "formula/formulaevaluator.h"
#include "formula/plancoder.h"
#include "plans/planmessages.h"
#include "plans/planwalk.h"
#include "text/gbk.h"
#include "text/number.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

namespace ql::engine::plans {

int distinctDigits(std::string_view digits)
{
    bool seen[10] = {};
    int k = 0;
    for (char c : digits)
        if (c >= '0' && c <= '9' && !seen[c - '0']) {
            seen[c - '0'] = true;
            ++k;
        }
    return k;
}

// Each position of a uniform draw holds a given digit with probability 1/10, independently of
// the others, so a set of k distinct digits catches one position with probability k/10.
double chancePerDraw(WalkRule rule, int k, int tested)
{
    const double share = k / 10.0;
    switch (rule) {
    case WalkRule::AllIn:
        // Every one of the p tested digits among the k: (k/10)^p. With nothing tested every
        // draw verifies; otherwise an empty plan never does.
        if (tested <= 0)
            return 1.0;
        return k == 0 ? 0.0 : std::pow(share, tested);
    case WalkRule::AnyIn:
        // At least one of the p digits among the k: 1 − (1 − k/10)^p.
        return 1.0 - std::pow(1.0 - share, tested);
    case WalkRule::NoneIn:
        // None of the p digits among the k: (1 − k/10)^p.
        return std::pow(1.0 - share, tested);
    case WalkRule::OddEven:
    case WalkRule::BigSmall:
        // Five of the ten digits are odd (big), so each tested digit has the plan's label with
        // 1/2, independently of the others.
        return std::pow(0.5, tested);
    case WalkRule::LastThreeSum:
        // For any 百 and 十, the uniform 个 digit shifts the sum through all ten last digits,
        // so the last digit of the sum is uniform: k/10.
        return share;
    }
    return 0.0;
}

double chancePerPlan(WalkRule rule, int k, int tested, long long periods)
{
    // A plan is verified when one of its `periods` independent draws hits: 1 − (1 − q)^P.
    const double q = chancePerDraw(rule, k, tested);
    return 1.0 - std::pow(1.0 - q, static_cast<double>(periods < 1 ? 1 : periods));
}

StatisticsBuilder::StatisticsBuilder(WalkRule rule, int tested, long long periods)
    : m_rule(rule)
    , m_tested(tested)
    , m_periods(periods)
{
    for (int k = 0; k <= 10; ++k)
        m_chanceByDigits[static_cast<std::size_t>(k)] = chancePerPlan(rule, k, tested, periods);
}

void StatisticsBuilder::decided(std::string_view planDigits, bool hit)
{
    m_chanceSum += m_chanceByDigits[static_cast<std::size_t>(distinctDigits(planDigits))];
    ++m_stats.decidedPlans;
    if (hit) {
        ++m_stats.hits;
        m_missRun = 0;
    } else if (++m_missRun > m_stats.longestMissStreak) {
        m_stats.longestMissStreak = m_missRun;
    }
    if (m_stats.decidedPlans > 1 && hit == m_stats.currentStreakHits)
        ++m_stats.currentStreak;
    else {
        m_stats.currentStreak = 1;
        m_stats.currentStreakHits = hit;
    }
}

PlanStatistics StatisticsBuilder::finish(std::string_view openPlanDigits) const
{
    PlanStatistics s = m_stats;
    if (s.decidedPlans > 0)
        s.chancePercent = m_chanceSum / s.decidedPlans * 100.0;
    else
        s.chancePercent = chancePerPlan(m_rule, distinctDigits(openPlanDigits), m_tested, m_periods) * 100.0;
    return s;
}

std::string percentText(double percent)
{
    // Half away from zero, like the hand rule players apply to percentages.
    const double rounded = std::round(percent * 100.0) / 100.0;
    return text::formatSignificant(static_cast<double>(static_cast<float>(rounded)), 6);
}

std::string chancePercentText(double probability)
{
    const double percent = probability * 100.0;
    if (!(percent >= 1e-4))
        return percent > 0 ? "<0.0001%" : "0%";
    // The exponent after rounding to two significant digits (9.96 becomes 10) sets the decimals.
    char scaled[32];
    std::snprintf(scaled, sizeof scaled, "%.1e", percent);
    const int exponent = std::atoi(std::strchr(scaled, 'e') + 1);
    char fixed[48];
    std::snprintf(fixed, sizeof fixed, "%.*f", std::max(0, 1 - exponent), percent);
    std::string text = fixed;
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.')
            text.pop_back();
    }
    return text + "%";
}

bool planCannotMiss(WalkRule rule, int codeCount)
{
    switch (rule) {
    case WalkRule::NoneIn:
        return codeCount <= 0;
    case WalkRule::AllIn:
    case WalkRule::AnyIn:
    case WalkRule::LastThreeSum:
        return codeCount >= 10;
    case WalkRule::OddEven:
    case WalkRule::BigSmall:
        return false;
    }
    return false;
}

struct FirstPassWatch::State {
    formula::FormulaEvaluator evaluator;
    std::unordered_set<std::string> failedTexts;
};

FirstPassWatch::FirstPassWatch(std::string_view formula)
    : m_formula(formula)
{
}

FirstPassWatch::~FirstPassWatch() = default;

void FirstPassWatch::see(std::string_view draw)
{
    if (m_evaluates)
        return;
    if (!m_state)
        m_state = std::make_unique<State>();
    std::string substituted = formula::codesteps::substituteLetters(m_formula, draw);
    if (m_state->failedTexts.contains(substituted))
        return;
    // A result of signs and points alone ("+" comes back as written) leaves no digit key
    // either: the second pass then sees the formula without its letters, whatever was drawn.
    m_evaluates = !formula::codesteps::cleanResult(m_state->evaluator.evaluate(substituted)).empty();
    if (!m_evaluates)
        m_state->failedTexts.insert(std::move(substituted));
}

std::vector<std::string> figureWarnings(const PlanStatistics &stats)
{
    std::vector<std::string> warnings;
    if (stats.cannotMiss)
        warnings.push_back(messages::cannotMiss());
    if (!stats.formulaEvaluates)
        warnings.push_back(messages::formulaNeverEvaluates());
    return warnings;
}

bool readsDrawLetters(std::string_view formula)
{
    // Character by character: the trail byte of a double-byte character may look like a letter.
    for (std::size_t i = 0; i < formula.size();) {
        const char c = formula[i];
        if ((c >= 'A' && c <= 'E') || (c >= 'a' && c <= 'e'))
            return true;
        i += static_cast<std::size_t>(text::gbkLeadLength(static_cast<unsigned char>(c)));
    }
    return false;
}

std::string statisticsLine(const PlanStatistics &s)
{
    using text::gbk;
    std::string line;
    for (const std::string &warning : figureWarnings(s))
        line += warning + gbk("；");
    if (s.formulaEvaluates && !s.formulaReadsDraws)
        line += gbk("公式中没有A–E，计划不随开奖变化；");
    line += gbk("随机基准：同形计划纯凭运气的准确率 ") + percentText(s.chancePercent) + "%";
    if (s.decidedPlans == 0) {
        line += gbk("，本次尚无已验证的计划");
    } else {
        line += gbk("，本次 ") + accuracyText(s.hits, s.decidedPlans - s.hits) + "%";
        line += gbk("；最长连错 ") + std::to_string(s.longestMissStreak) + gbk(" 次，当前")
            + (s.currentStreakHits ? gbk("连对 ") : gbk("连错 ")) + std::to_string(s.currentStreak) + gbk(" 次");
    }
    if (s.finding) {
        line += gbk("；找公式时");
        if (s.finding->earlierPercent)
            line += gbk("此前") + std::to_string(s.finding->earlierDraws) + gbk("期准确率 ")
                + percentText(*s.finding->earlierPercent) + gbk("%，");
        line += gbk("偶然概率 ") + chancePercentText(s.finding->tail);
    }
    return line;
}

} // namespace ql::engine::plans
