#include "search/honest.h"

#include "plans/planwalk.h"

#include <algorithm>
#include <cmath>

namespace ql::engine::search {
namespace {

// x · log y with 0 · log 0 = 0, so that certain and impossible outcomes need no case of their own.
double xLogY(double x, double y)
{
    return x == 0 ? 0.0 : x * std::log(y);
}

// log n! for n = 0 … count − 1, summed rather than taken from lgamma, which writes a global
// and so is no function for worker threads.
std::vector<double> logFactorials(long long count)
{
    std::vector<double> table(static_cast<std::size_t>(std::max(1LL, count)), 0.0);
    for (std::size_t i = 1; i < table.size(); ++i)
        table[i] = table[i - 1] + std::log(static_cast<double>(i));
    return table;
}

} // namespace

double tailProbability(const std::vector<double> &chances, int hits)
{
    if (hits <= 0)
        return 1.0;
    if (static_cast<std::size_t>(hits) > chances.size())
        return 0.0;
    // A listed formula has many hits and few failures: counting failures up to the most
    // allowed (n − hits) keeps the table short, where counting hits would take n² steps.
    const std::size_t allowed = chances.size() - static_cast<std::size_t>(hits);
    // fewer[j]: the chance of exactly j failures so far (j ≤ allowed); the slot after the last
    // takes the runs that went past `allowed` and is emptied after each trial.
    thread_local std::vector<double> fewer;
    fewer.assign(allowed + 2, 0.0);
    fewer[0] = 1.0;
    for (double h : chances) {
        const double p = std::clamp(h, 0.0, 1.0);
        for (std::size_t j = allowed + 1; j > 0; --j)
            fewer[j] = fewer[j] * p + fewer[j - 1] * (1 - p);
        fewer[0] *= p;
        fewer[allowed + 1] = 0;
    }
    double sum = 0;
    for (std::size_t j = 0; j <= allowed; ++j)
        sum += fewer[j];
    return std::clamp(sum, 0.0, 1.0);
}

double listingProbability(double perDraw, long long draws, long long periods,
    const std::function<bool(int, int)> &listable, const std::atomic<bool> *abandon)
{
    const double q = std::clamp(perDraw, 0.0, 1.0);
    const long long n = std::max(0LL, draws);
    const long long P = std::max(1LL, periods);
    // Windows are independent: one is verified at its j-th draw (j ≤ P) with (1 − q)^(j−1) q,
    // missed after P draws with (1 − q)^P. The back-test decides windows as long as their
    // draws fit; it ends with h hits and m misses when those fit in n draws and the next window
    // does not: r draws left, r < P, all of them missing, (1 − q)^r. So, with s the draws of
    // the verified windows,
    //   Pr(h, m) = C(h + m, h) · pHit^h · pMiss^m · Σ_s lengths_h(s) · (1 − q)^(n − mP − s),
    // the sum over n − mP − P < s ≤ n − mP, where lengths_h is the distribution of the total
    // length of h verified windows (the h-fold convolution of one window's, taken only up to n
    // draws: longer ones never count). Working with distributions and logarithms keeps every
    // number in range however many windows there are.
    const double pMiss = std::pow(1 - q, static_cast<double>(P));
    const double pHit = 1 - pMiss;
    const long long span = std::min(P, n);
    std::vector<double> length(static_cast<std::size_t>(span) + 1, 0.0); // one verified window's
    for (long long j = 1; j <= span && pHit > 0; ++j)
        length[static_cast<std::size_t>(j)] = std::pow(1 - q, static_cast<double>(j - 1)) * q / pHit;
    std::vector<double> missRun(static_cast<std::size_t>(span), 0.0); // (1 − q)^r for r < P
    for (long long r = 0; r < span; ++r)
        missRun[static_cast<std::size_t>(r)] = std::pow(1 - q, static_cast<double>(r));

    const std::vector<double> logFactorial = logFactorials(n + 1); // h + m ≤ n
    auto logChoose = [&](long long all, long long some) {
        return logFactorial[static_cast<std::size_t>(all)] - logFactorial[static_cast<std::size_t>(some)]
            - logFactorial[static_cast<std::size_t>(all - some)];
    };
    std::vector<double> lengths(static_cast<std::size_t>(n) + 1, 0.0), next(lengths.size());
    lengths[0] = 1.0; // no verified window: no draws
    double listed = 0;
    for (long long h = 0; h <= n; ++h) {
        if (abandon && abandon->load(std::memory_order_relaxed))
            return 0;
        if (h > 0) {
            if (pHit <= 0)
                break;
            std::fill(next.begin(), next.end(), 0.0);
            for (long long s = h; s <= n; ++s) {
                double sum = 0;
                for (long long j = 1; j <= span && j <= s; ++j)
                    sum += length[static_cast<std::size_t>(j)] * lengths[static_cast<std::size_t>(s - j)];
                next[static_cast<std::size_t>(s)] = sum;
            }
            lengths.swap(next);
        }
        for (long long m = 0; h + m * P <= n; ++m) {
            if (h + m == 0 || !listable(static_cast<int>(h), static_cast<int>(m)))
                continue; // with nothing decided no candidate is listed
            // The verified windows take s = t − r draws, r (< P) being left to the open window.
            const long long t = n - m * P;
            double fit = 0;
            for (long long r = 0; r < span && r <= t - h; ++r)
                fit += lengths[static_cast<std::size_t>(t - r)] * missRun[static_cast<std::size_t>(r)];
            if (fit > 0)
                listed += std::exp(logChoose(h + m, h) + xLogY(static_cast<double>(h), pHit)
                              + xLogY(static_cast<double>(m), pMiss))
                    * fit;
        }
    }
    return std::clamp(listed, 0.0, 1.0);
}

double chanceListing(const SearchSnapshot &snapshot, const std::atomic<bool> *abandon)
{
    const double q = snapshot.drawChance(std::min(snapshot.codeCount(), 10));
    return listingProbability(
        q, snapshot.testedDraws(), snapshot.periods(),
        [&snapshot](int hits, int misses) { return snapshot.listable(hits, misses); }, abandon);
}

HonestFigures honestFiguresWith(const SearchSnapshot &window, const BackTestResult &result, const BackTester *earlier,
    const formula::PlanCoder &coder)
{
    HonestFigures f;
    thread_local std::vector<double> chances;
    chances.clear();
    for (int k = 0; k <= 10; ++k)
        chances.insert(chances.end(), static_cast<std::size_t>(result.decidedByDigits[static_cast<std::size_t>(k)]),
            window.planChance(k));
    f.decided = static_cast<int>(chances.size());
    if (!chances.empty()) {
        double sum = 0;
        for (double c : chances)
            sum += c;
        f.chance = sum / static_cast<double>(chances.size());
    }
    f.tail = tailProbability(chances, result.hits);
    f.earlierDraws = window.testedDraws();
    if (earlier)
        f.earlier = earlier->counts(coder);
    return f;
}

HonestFigures honestFigures(const SearchSnapshot &window, const BackTestResult &result, const SearchSnapshot *earlier,
    const formula::PlanCoder &coder)
{
    if (!earlier)
        return honestFiguresWith(window, result, nullptr, coder);
    const BackTester tester(*earlier);
    return honestFiguresWith(window, result, &tester, coder);
}

void setHonestFigures(SearchRow &row, const HonestFigures &figures)
{
    row.earlierRateText.clear();
    if (figures.earlier && figures.earlier->hits + figures.earlier->misses > 0)
        row.earlierRateText = plans::accuracyText(figures.earlier->hits, figures.earlier->misses);
    row.tailText = figures.decided > 0 ? plans::chancePercentText(figures.tail) : std::string();
    row.honest = figures;
}

plans::SearchFinding findingOf(const HonestFigures &figures)
{
    plans::SearchFinding finding;
    finding.earlierDraws = figures.earlierDraws;
    if (figures.earlier && figures.earlier->hits + figures.earlier->misses > 0)
        finding.earlierPercent
            = static_cast<double>(figures.earlier->hits) / (figures.earlier->hits + figures.earlier->misses) * 100.0;
    finding.tail = figures.tail;
    return finding;
}

} // namespace ql::engine::search
