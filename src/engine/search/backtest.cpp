#include "search/backtest.h"

#include "plans/plankind.h"
#include "plans/planstats.h"
#include "plans/planwalk.h"
#include "text/number.h"
#include "text/texts.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ql::engine::search {
namespace {

// Values of a draw are bit sets. Digits (and 后三和尾's sum digit): bit d for digit d, and
// kNever for a value no plan text can hold (a ticked position whose character is not a digit,
// or beyond the end of a short result). 单双: bit 0 单, bit 1 双. 大小: bit 0 大, bit 1 小.
// A plan text is a bit set of the same kind, so every test is a mask operation.
constexpr unsigned kNever = 1u << 10;
constexpr unsigned kFirstLabel = 1u; // 单 / 大
constexpr unsigned kSecondLabel = 2u; // 双 / 小

std::string_view last3(std::string_view issue)
{
    return text::lastBytes(issue, 3);
}

// A digit as the plan walk reads it for 单双 and 后三和尾: a non-digit or missing character is 0.
int digitOrZero(std::string_view result, std::size_t pos)
{
    if (pos >= result.size())
        return 0;
    const char c = result[pos];
    return (c >= '0' && c <= '9') ? c - '0' : 0;
}

unsigned drawValues(const SearchRule &rule, const plans::Positions &positions, std::string_view result)
{
    unsigned values = 0;
    if (rule.variant == SearchVariant::Poison) {
        for (std::size_t i = 0; i < 5 && i < result.size(); ++i)
            if (result[i] >= '0' && result[i] <= '9')
                values |= 1u << (result[i] - '0');
        return values;
    }
    if (rule.variant == SearchVariant::General && rule.values == GeneralValues::LastThreeSum)
        return 1u << ((digitOrZero(result, 2) + digitOrZero(result, 3) + digitOrZero(result, 4)) % 10);
    // 单双 and 大小 plans test one digit, the highest-order ticked position's, as their plan run
    // does: a row must promise what 使用当前公式 then runs.
    const bool oneDigit = rule.variant == SearchVariant::General
        && (rule.values == GeneralValues::OddEven || rule.values == GeneralValues::BigSmall);
    for (std::size_t i = 0; i < 5; ++i) {
        if (!positions[i])
            continue;
        if (oneDigit && values != 0)
            break;
        if (rule.variant == SearchVariant::General && rule.values == GeneralValues::OddEven) {
            values |= digitOrZero(result, i) % 2 == 1 ? kFirstLabel : kSecondLabel;
        } else if (rule.variant == SearchVariant::General && rule.values == GeneralValues::BigSmall) {
            values |= digitOrZero(result, i) > 4 ? kFirstLabel : kSecondLabel;
        } else if (i < result.size() && result[i] >= '0' && result[i] <= '9') {
            values |= 1u << (result[i] - '0');
        } else if (rule.variant == SearchVariant::General) {
            values |= kNever; // a kill plan never holds it either: no bit needed there
        }
    }
    return values;
}

// Draws are tested a block at a time (see advance).
constexpr long long kBlock = 8;

// Of the `tested` draws c, c − 1, … (at most a block), the offset of the first that hits the
// plan, or −1 when none does. All are tested at once, without a branch per draw: whether a
// draw hits is as good as random.
template <SearchVariant V>
[[gnu::always_inline]] inline int firstHit(const std::uint16_t *values, long long c, int tested, unsigned plan)
{
#if defined(__SSE2__)
    // Draws lie newest first in memory, so lane j holds draw c − 7 + j: the first draw tested
    // is in the last lane.
    const __m128i draws = _mm_loadu_si128(reinterpret_cast<const __m128i *>(values + (c - 7)));
    const unsigned test = V == SearchVariant::General ? ~plan : plan;
    const __m128i clear = _mm_cmpeq_epi16(
        _mm_and_si128(draws, _mm_set1_epi16(static_cast<short>(test & 0xFFFFu))), _mm_setzero_si128());
    auto lanes = static_cast<unsigned>(_mm_movemask_epi8(clear)); // two bits per lane
    if constexpr (V == SearchVariant::Poison)
        lanes = ~lanes & 0xFFFFu;
    lanes &= 0xFFFFu << (16 - 2 * tested);
    if (lanes == 0)
        return -1;
    return 7 - (std::bit_width(lanes) - 1) / 2;
#else
    for (int k = 0; k < tested; ++k) {
        const unsigned v = values[c - k];
        if constexpr (V == SearchVariant::General) {
            if ((v & ~plan) == 0)
                return k;
        } else if constexpr (V == SearchVariant::Poison) {
            if ((v & plan) != 0)
                return k;
        } else if ((v & plan) == 0) {
            return k;
        }
    }
    return -1;
#endif
}

} // namespace

float searchRate(int hits, int misses)
{
    if (hits + misses <= 0)
        return 0.0f;
    const double percent = static_cast<double>(hits) / (hits + misses) * 100.0;
    // Half away from zero, then single precision: the same value the plan report's accuracy
    // text is written from (plans::percentText).
    return static_cast<float>(std::round(percent * 100.0) / 100.0);
}

bool reachesLimit(float rate, double limit)
{
    return static_cast<double>(rate) - limit >= -text::kTolerance;
}

std::string openedText(std::string_view newestIssue, std::string_view startIssue)
{
    // The plan report's [H] of the same plan: a plan that began with a day's first draw has run
    // as many draws as that day has had.
    return std::to_string(plans::nextPeriod(newestIssue, startIssue));
}

namespace {

// The plan-chance rule that verifies plans as the variant does, with the positions it tests.
std::pair<plans::WalkRule, int> chanceRuleOf(const SearchRule &rule, const plans::Positions &positions)
{
    const int ticked = static_cast<int>(std::count(positions.begin(), positions.end(), true));
    switch (rule.variant) {
    case SearchVariant::Poison:
        return {plans::WalkRule::AnyIn, 5}; // all five digits, whatever is ticked
    case SearchVariant::Kill:
        return {plans::WalkRule::NoneIn, ticked};
    case SearchVariant::General:
        break;
    }
    switch (rule.values) {
    case GeneralValues::OddEven:
        return {plans::WalkRule::OddEven, std::min(ticked, 1)};
    case GeneralValues::BigSmall:
        return {plans::WalkRule::BigSmall, std::min(ticked, 1)};
    case GeneralValues::LastThreeSum:
        return {plans::WalkRule::LastThreeSum, 1};
    case GeneralValues::Digits:
        break;
    }
    return {plans::WalkRule::AllIn, ticked};
}

} // namespace

bool searchCannotMiss(const SearchSettings &settings)
{
    const int codeCount = static_cast<int>(std::clamp<long long>(text::textToWhole(settings.codeCount), 0, 1000));
    return plans::planCannotMiss(chanceRuleOf(searchRuleFor(settings.kindName), settings.positions).first, codeCount);
}

SearchSnapshot SearchSnapshot::take(const draws::DrawTable &table, const SearchSettings &settings)
{
    return takeFrom(table, settings, 0, table.indexOfIssue(settings.startIssue));
}

std::optional<SearchSnapshot> SearchSnapshot::takeEarlier(const draws::DrawTable &table, const SearchSettings &settings)
{
    const long long start = table.indexOfIssue(settings.startIssue);
    const auto count = static_cast<long long>(table.drawCount());
    // Without the start issue's draw and the newer ones, the earlier start is draw 2·start + 1
    // of the table and its first plan comes from draw 2·start + 2.
    if (start < 0 || 2 * start + 2 >= count)
        return std::nullopt;
    return takeFrom(table, settings, start + 1, start);
}

SearchSnapshot SearchSnapshot::takeFrom(
    const draws::DrawTable &table, const SearchSettings &settings, long long offset, long long start)
{
    SearchSnapshot s;
    s.m_rule = searchRuleFor(settings.kindName);
    s.m_periods = std::max<long long>(1, text::textToWhole(settings.periods));
    s.m_periodsText = std::to_string(s.m_periods);
    s.m_codeCount = static_cast<int>(std::clamp<long long>(text::textToWhole(settings.codeCount), 0, 1000));
    s.m_limit = text::textToNumber(settings.limit);
    const double wanted = text::textToNumber(settings.wanted);
    // NaN fails every comparison and stays at one row, like any number below 1.
    if (wanted > 1e18)
        s.m_wantedRows = std::numeric_limits<std::uint64_t>::max();
    else if (wanted > 1)
        s.m_wantedRows = static_cast<std::uint64_t>(std::ceil(wanted - text::kTolerance));
    std::tie(s.m_chanceRule, s.m_chanceTested) = chanceRuleOf(s.m_rule, settings.positions);
    for (int k = 0; k <= 10; ++k)
        s.m_planChance[static_cast<std::size_t>(k)]
            = plans::chancePerPlan(s.m_chanceRule, k, s.m_chanceTested, s.m_periods);

    const auto issueAt
        = [&](long long i) -> const std::string & { return table.issueAt(static_cast<std::size_t>(i + offset)); };
    const auto resultAt
        = [&](long long i) -> const std::string & { return table.resultAt(static_cast<std::size_t>(i + offset)); };
    s.m_newestIssue = issueAt(0);
    s.m_afterNewest = std::to_string(text::textToWhole(last3(s.m_newestIssue)) + 1);

    const long long count = static_cast<long long>(table.drawCount()) - offset;
    if (start < 0) {
        // Nothing is tested; the plan comes from the newest draw as the rule reads it.
        s.m_firstTested = -1;
        s.m_firstPlanDraw = count > 0 ? 0 : -1;
        s.m_initialStart = std::string(last3(settings.startIssue));
    } else if (start + 1 >= count) {
        s.m_firstPlanDraw = start;
        s.m_firstTested = start - 1;
        s.m_initialStart = s.m_firstTested >= 0 ? std::string(last3(issueAt(s.m_firstTested))) : s.m_afterNewest;
    } else {
        s.m_firstPlanDraw = start + 1;
        s.m_firstTested = start;
        s.m_initialStart = std::string(last3(issueAt(start)));
    }

    const long long held = std::max(s.m_firstPlanDraw, s.m_firstTested) + 1;
    s.m_values.assign(kValuePadding, 0);
    s.m_resultBegin.reserve(static_cast<std::size_t>(held) + 1);
    s.m_resultBegin.push_back(0);
    for (long long i = 0; i < held; ++i) {
        const std::string &result = resultAt(i);
        s.m_results += result;
        s.m_resultBegin.push_back(static_cast<std::uint32_t>(s.m_results.size()));
        s.m_values.push_back(static_cast<std::uint16_t>(drawValues(s.m_rule, settings.positions, result)));
        s.m_digits.push_back(formula::DrawDigits::of(result));
        s.m_days.emplace_back(last3(issueAt(i)));
    }
    return s;
}

double SearchSnapshot::drawChance(int distinctDigits) const
{
    return plans::chancePerDraw(m_chanceRule, std::clamp(distinctDigits, 0, 10), m_chanceTested);
}

double SearchSnapshot::planChance(int distinctDigits) const
{
    return m_planChance[static_cast<std::size_t>(std::clamp(distinctDigits, 0, 10))];
}

// Called for every plan of the search.
inline unsigned SearchSnapshot::planMask(unsigned codeSet) const
{
    // Plan codes are digits in ascending order (formula::PlanCoder): their set (bit d for digit
    // d) gives the smallest and the largest.
    switch (m_rule.values) {
    case GeneralValues::OddEven:
        if (m_rule.variant == SearchVariant::General) // 单 when the codes read as a number are odd
            return codeSet != 0 && (std::bit_width(codeSet) - 1) % 2 == 1 ? kFirstLabel : kSecondLabel;
        break;
    case GeneralValues::BigSmall:
        if (m_rule.variant == SearchVariant::General) // 大 when the first (smallest) code is above 4
            return codeSet != 0 && std::countr_zero(codeSet) > 4 ? kFirstLabel : kSecondLabel;
        break;
    default:
        break;
    }
    return codeSet;
}

bool SearchSnapshot::listable(int hits, int misses) const
{
    return hits + misses > 0 && reachesLimit(searchRate(hits, misses), m_limit);
}

bool SearchSnapshot::formulaEvaluates(std::string_view formula) const
{
    plans::FirstPassWatch watch(formula);
    for (long long i = m_firstPlanDraw; i >= 0 && !watch.evaluates(); --i)
        watch.see(resultAt(i));
    return watch.evaluates();
}

std::optional<SearchRow> SearchSnapshot::listedRow(std::string formula, const BackTestResult &result) const
{
    if (result.belowLimit || !listable(result.hits, result.misses) || !formulaEvaluates(formula))
        return std::nullopt;
    SearchRow row;
    row.formula = std::move(formula);
    row.rateText = plans::percentText(static_cast<double>(result.hits) / (result.hits + result.misses) * 100.0);
    row.planText = result.planText;
    row.openedText = openedText(m_newestIssue, result.startIssue);
    return row;
}

BackTester::Walk BackTester::startWalk(const formula::PlanCoder &coder) const
{
    Walk w;
    w.coder = &coder;
    w.next = m_snapshot->m_firstTested;
    w.planDraw = m_snapshot->m_firstPlanDraw;
    return w;
}

template <SearchVariant V> void BackTester::advance(Walk &w, unsigned codeSet, bool stopBelowLimit) const
{
    const SearchSnapshot &s = *m_snapshot;
    const unsigned plan = s.planMask(codeSet);
    // Draw c's values are values[c]; the kValuePadding entries before draw 0 hold zeros, so
    // that a block may reach past the newest draw (its bits there are masked off).
    static_assert(kBlock == SearchSnapshot::kValuePadding);
    const std::uint16_t *values = s.m_values.data() + SearchSnapshot::kValuePadding;
    // The draws of a window are tested a block at a time: the first hit (or the window's last
    // draw) closes the window.
    long long left = s.m_periods; // draws the window may still test
    for (long long c = w.next; c >= 0;) {
        const long long tested = std::min({kBlock, left, c + 1});
        const int k = firstHit<V>(values, c, static_cast<int>(tested), plan);
        long long closed;
        bool hit;
        if (k >= 0) {
            closed = c - k;
            hit = true;
        } else if (tested == left) {
            closed = c - tested + 1;
            hit = false;
        } else {
            left -= tested;
            c -= tested;
            continue;
        }
        ++(hit ? w.result.hits : w.result.misses);
        ++w.result.decidedByDigits[static_cast<std::size_t>(std::popcount(codeSet & 0x3FFu))];
        w.closedAt = closed;
        w.closedHit = hit;
        w.next = closed - 1;
        w.planDraw = closed;
        if (!hit && stopBelowLimit) {
            // The best rate still possible: every one of the draws left closes a window with
            // a hit. Listing rounds the rate to two decimals and holds it in single precision,
            // which moves it by less than 0.01; a best rate that far under the limit can never
            // be listed.
            const double best = static_cast<double>(w.result.hits + closed);
            if (best * 100.0 < (s.m_limit - 0.01) * (best + w.result.misses)) {
                w.result.belowLimit = true;
                w.next = -1;
            }
        }
        return;
    }
    w.next = -1;
}

template <SearchVariant V> void BackTester::finishWalk(Walk &w, bool stopBelowLimit) const
{
    // The plan from the newest draw is only ever written out, never tested: the walk ends
    // without it (and a candidate that is not listed never needs it).
    while (w.next >= 0)
        advance<V>(w, m_snapshot->codeSetAt(*w.coder, w.planDraw), stopBelowLimit);
}

template <SearchVariant V>
void BackTester::stream(const CandidateSource &next, const CandidateSink &done, bool stopBelowLimit)
{
    const SearchSnapshot &s = *m_snapshot;
    std::optional<formula::PlanCoder> coders[2];
    Walk walks[2];
    std::uint64_t sequence[2] = {0, 0};
    std::uint64_t taken = 0;
    bool dry = false;
    // Gives lane i the next candidate that needs a plan (those that need none end at once);
    // false once the source has run dry, which it is not asked again.
    auto refill = [&](int i) {
        while (!dry && next(coders[i])) {
            sequence[i] = taken++;
            walks[i] = startWalk(*coders[i]);
            if (walks[i].next >= 0)
                return true;
            done(sequence[i], *coders[i], result(walks[i], stopBelowLimit));
        }
        dry = true;
        return false;
    };
    bool live[2] = {refill(0), false};
    live[1] = live[0] && refill(1);
    while (live[0] && live[1]) {
        Walk &a = walks[0];
        Walk &b = walks[1];
        unsigned setA, setB;
        formula::PlanCoder::codeSetPair(*a.coder, s.m_digits[static_cast<std::size_t>(a.planDraw)],
            s.resultAt(a.planDraw), *b.coder, s.m_digits[static_cast<std::size_t>(b.planDraw)], s.resultAt(b.planDraw),
            s.m_codeCount, setA, setB);
        advance<V>(a, setA, stopBelowLimit);
        advance<V>(b, setB, stopBelowLimit);
        for (int i = 0; i < 2; ++i) {
            if (walks[i].next < 0) {
                done(sequence[i], *coders[i], result(walks[i], stopBelowLimit));
                live[i] = refill(i);
            }
        }
    }
    // The source has run dry: the lane still running finishes alone.
    for (int i = 0; i < 2; ++i) {
        if (live[i]) {
            finishWalk<V>(walks[i], stopBelowLimit);
            done(sequence[i], *coders[i], result(walks[i], stopBelowLimit));
        }
    }
}

BackTestResult BackTester::result(Walk &w, bool stopBelowLimit)
{
    const SearchSnapshot &s = *m_snapshot;
    BackTestResult &result = w.result;
    if (result.belowLimit)
        return result;
    if (stopBelowLimit && !s.listable(result.hits, result.misses)) {
        // Most candidates end here: their plan text and start issue are never read.
        result.belowLimit = true;
        return result;
    }
    // The walk tests plans as digit sets; only the last plan's codes are written out.
    w.coder->codes(s.resultAt(w.planDraw), s.m_codeCount, m_codes);

    // Only the last start issue is ever read, so it is set (and normalised by the span
    // computation) once, from where the last plan closed. It depends on nothing else, so each
    // is worked out once per back-tester.
    const auto slot = static_cast<std::size_t>(w.closedAt + 1) * 2 + (w.closedHit ? 1 : 0);
    if (slot >= m_startIssues.size())
        m_startIssues.resize(slot + 1);
    if (!m_startIssues[slot]) {
        if (w.closedAt < 0)
            m_span.startIssue = s.m_initialStart;
        else if (w.closedAt > 0)
            m_span.startIssue = s.m_days[static_cast<std::size_t>(w.closedAt - 1)];
        else
            m_span.startIssue = s.m_afterNewest; // after a hit as after a miss; 121 wraps to "001"
        formula::computePlanSpan(m_span, s.m_periodsText);
        m_startIssues[slot] = m_span.startIssue;
    }
    result.startIssue = *m_startIssues[slot];

    if (s.m_rule.variant == SearchVariant::General && s.m_rule.values == GeneralValues::OddEven)
        result.planText = plans::planText(plans::WalkRule::OddEven, m_codes);
    else if (s.m_rule.variant == SearchVariant::General && s.m_rule.values == GeneralValues::BigSmall)
        result.planText = plans::planText(plans::WalkRule::BigSmall, m_codes);
    else
        result.planText = m_codes;
    return std::move(result);
}

void BackTester::walkToEnd(Walk &w, bool stopBelowLimit) const
{
    switch (m_snapshot->m_rule.variant) {
    case SearchVariant::General:
        finishWalk<SearchVariant::General>(w, stopBelowLimit);
        break;
    case SearchVariant::Poison:
        finishWalk<SearchVariant::Poison>(w, stopBelowLimit);
        break;
    case SearchVariant::Kill:
        finishWalk<SearchVariant::Kill>(w, stopBelowLimit);
        break;
    }
}

BackTestResult BackTester::run(const formula::PlanCoder &coder, bool stopBelowLimit)
{
    Walk w = startWalk(coder);
    walkToEnd(w, stopBelowLimit);
    return result(w, stopBelowLimit);
}

WindowCounts BackTester::counts(const formula::PlanCoder &coder) const
{
    Walk w = startWalk(coder);
    walkToEnd(w, false);
    return {w.result.hits, w.result.misses};
}

void BackTester::runStream(const CandidateSource &next, const CandidateSink &done, bool stopBelowLimit)
{
    switch (m_snapshot->m_rule.variant) {
    case SearchVariant::General:
        stream<SearchVariant::General>(next, done, stopBelowLimit);
        break;
    case SearchVariant::Poison:
        stream<SearchVariant::Poison>(next, done, stopBelowLimit);
        break;
    case SearchVariant::Kill:
        stream<SearchVariant::Kill>(next, done, stopBelowLimit);
        break;
    }
}

void BackTester::runPair(const formula::PlanCoder &a, const formula::PlanCoder &b, BackTestResult &resultA,
    BackTestResult &resultB, bool stopBelowLimit)
{
    int given = 0;
    runStream(
        [&](std::optional<formula::PlanCoder> &slot) {
            if (given == 2)
                return false;
            slot = given++ == 0 ? a : b;
            return true;
        },
        [&](std::uint64_t sequence, const formula::PlanCoder &, BackTestResult &&r) {
            (sequence == 0 ? resultA : resultB) = std::move(r);
        },
        stopBelowLimit);
}

BackTestResult backTest(const SearchSnapshot &snapshot, std::string_view formula, formula::EvaluatorKind evaluator)
{
    BackTester tester(snapshot);
    return tester.run(formula::PlanCoder::make(std::string(formula), evaluator));
}

} // namespace ql::engine::search
