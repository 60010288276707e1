#include "search/searchloop.h"

#include "search/formulagenerator.h"
#include "search/honest.h"

#include <random>
#include <system_error>

namespace ql::engine::search {

SearchLoop::~SearchLoop()
{
    m_abandon.store(true);
    requestStop();
    wait();
}

bool SearchLoop::start(const draws::DrawTable &table, const SearchSettings &settings, SearchOptions options)
{
    if (isRunning())
        return false;
    wait(); // the ended workers of the previous search

    m_snapshot = std::make_shared<const SearchSnapshot>(SearchSnapshot::take(table, settings));
    m_options = std::move(options);
    m_earlier.reset();
    m_chanceKnown.store(false);
    if (m_options.honest)
        if (auto earlier = SearchSnapshot::takeEarlier(table, settings))
            m_earlier = std::make_shared<const SearchSnapshot>(std::move(*earlier));
    unsigned threads = m_options.threads != 0 ? m_options.threads : std::thread::hardware_concurrency();
    threads = std::max(1u, threads);
    m_counters = std::make_unique<WorkerCounter[]>(threads);
    m_counterCount = threads;
    m_stop.store(false);
    m_rowCount.store(0);
    m_formulaWanted.store(true);
    {
        std::lock_guard lock(m_mutex);
        m_activeWorkers = threads;
        m_end = SearchEnd::None;
        m_queue = {};
        m_woken = false;
        m_failure.clear();
        m_currentFormula.clear();
    }
    m_running.store(true, std::memory_order_release);

    std::random_device device;
    for (unsigned i = 0; i < threads; ++i) {
        const std::uint64_t seed = m_options.seed
            ? *m_options.seed + i
            : (static_cast<std::uint64_t>(device()) << 32) ^ static_cast<std::uint64_t>(device());
        try {
            m_threads.emplace_back([this, i, seed] { work(i, seed); });
        } catch (const std::system_error &) {
            // The workers that did start carry the search; those that did not never end.
            requestStop();
            for (unsigned missing = i; missing < threads; ++missing)
                workerEnded();
            break;
        }
    }
    return !m_threads.empty();
}

void SearchLoop::requestStop()
{
    m_stop.store(true, std::memory_order_relaxed);
}

void SearchLoop::wait()
{
    for (std::thread &t : m_threads)
        if (t.joinable())
            t.join();
    m_threads.clear();
}

bool SearchLoop::waitFor(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    return m_ended.wait_for(lock, timeout, [this] { return !m_running.load(std::memory_order_acquire); });
}

SearchEnd SearchLoop::endReason() const
{
    std::lock_guard lock(m_mutex);
    return m_end;
}

std::string SearchLoop::failure() const
{
    std::lock_guard lock(m_mutex);
    return m_failure;
}

std::uint64_t SearchLoop::candidatesTested() const
{
    std::uint64_t sum = 0;
    for (unsigned i = 0; i < m_counterCount; ++i)
        sum += m_counters[i].candidates.load(std::memory_order_relaxed);
    return sum;
}

std::optional<double> SearchLoop::expectedByChance() const
{
    if (!m_options.honest || !m_chanceKnown.load(std::memory_order_acquire))
        return std::nullopt;
    return static_cast<double>(candidatesTested()) * m_chanceListing;
}

std::string SearchLoop::currentFormula() const
{
    std::string formula;
    {
        std::lock_guard lock(m_mutex);
        formula = m_currentFormula;
    }
    m_formulaWanted.store(true, std::memory_order_relaxed);
    return formula;
}

SearchEvents SearchLoop::takeEvents()
{
    std::lock_guard lock(m_mutex);
    SearchEvents events = std::move(m_queue);
    m_queue = {};
    m_woken = false;
    return events;
}

bool SearchLoop::wakeNeeded()
{
    if (m_woken || !m_options.wake)
        return false;
    m_woken = true;
    return true;
}

void SearchLoop::work(unsigned index, std::uint64_t seed)
{
    try {
        // π costs of the order of draws² × periods: a start far back in the history would
        // keep the owner's thread waiting, so the first worker works it out instead.
        if (index == 0 && m_options.honest) {
            const double pi = chanceListing(*m_snapshot, &m_abandon);
            if (!m_abandon.load()) {
                m_chanceListing = pi;
                m_chanceKnown.store(true, std::memory_order_release);
            }
        }
        FormulaRng rng(seed);
        BackTester tester(*m_snapshot);
        std::optional<BackTester> earlierTester;
        if (m_earlier)
            earlierTester.emplace(*m_earlier);
        const BackTester *earlier = earlierTester ? &*earlierTester : nullptr;
        std::atomic<std::uint64_t> &tested = m_counters[index].candidates;
        std::string formula;
        tester.runStream(
            [&](std::optional<formula::PlanCoder> &slot) {
                if (m_stop.load(std::memory_order_relaxed))
                    return false;
                generateFormula(rng, formula);
                // The flag is read on every candidate but written only when someone asked.
                if (m_formulaWanted.load(std::memory_order_relaxed) && m_formulaWanted.exchange(false)) {
                    std::lock_guard lock(m_mutex);
                    m_currentFormula = formula;
                }
                // The slot's coder (the candidate before) is done with: its storage is reused.
                if (slot)
                    slot->remake(formula, m_options.evaluator);
                else
                    slot = formula::PlanCoder::make(formula, m_options.evaluator);
                return true;
            },
            [&](std::uint64_t, const formula::PlanCoder &coder, BackTestResult &&result) {
                // Only candidates that could still be listed count: once the list is full (or
                // the search stopped) the candidates the other workers finish could not be,
                // and counting them would let the chance figure outgrow the list.
                if (m_stop.load(std::memory_order_relaxed))
                    return;
                tested.store(tested.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
                if (auto row = m_snapshot->listedRow(coder.formula(), result)) {
                    if (m_options.honest)
                        setHonestFigures(*row, honestFiguresWith(*m_snapshot, result, earlier, coder));
                    // A row turned away because another worker filled the list meanwhile is
                    // one of those.
                    if (!deliver(std::move(*row)))
                        tested.store(tested.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
                } else if (!result.belowLimit && m_snapshot->listable(result.hits, result.misses)) {
                    // Its rate made the list but its formula evaluates for no draw: it could
                    // never be listed either.
                    tested.store(tested.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
                }
            },
            true);
    } catch (const std::exception &e) {
        fail(e.what());
    } catch (...) {
        fail("unknown failure");
    }
    workerEnded();
}

void SearchLoop::fail(std::string what)
{
    std::lock_guard lock(m_mutex);
    // The rows found so far stay listed; the search as a whole ends with the first failure.
    if (m_end != SearchEnd::Failed) {
        m_end = SearchEnd::Failed;
        m_failure = "search worker failed: " + std::move(what);
    }
    // Under the lock, so that no row is listed after the failure.
    m_stop.store(true, std::memory_order_relaxed);
}

bool SearchLoop::deliver(SearchRow &&row)
{
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        // Checked under the lock, so two workers never list more rows than wanted together, and
        // no row follows a stop.
        const std::uint64_t wanted = m_snapshot->wantedRows();
        if (m_stop.load(std::memory_order_relaxed) || m_rowCount.load(std::memory_order_relaxed) >= wanted)
            return false;
        const std::uint64_t count = m_rowCount.load(std::memory_order_relaxed) + 1;
        m_rowCount.store(count, std::memory_order_relaxed);
        if (count >= wanted) {
            m_end = SearchEnd::WantedReached;
            m_stop.store(true, std::memory_order_relaxed);
        }
        if (m_options.onRow) {
            m_options.onRow(row, count);
            return true;
        }
        m_queue.rows.push_back(std::move(row));
        wake = wakeNeeded();
    }
    if (wake)
        m_options.wake();
    return true;
}

void SearchLoop::workerEnded()
{
    SearchEnd end;
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        if (--m_activeWorkers > 0)
            return;
        if (m_end == SearchEnd::None)
            m_end = SearchEnd::Stopped;
        end = m_end;
        if (!m_options.onRow) {
            m_queue.end = end;
            m_queue.failure = m_failure;
            wake = wakeNeeded();
        }
        m_running.store(false, std::memory_order_release);
    }
    m_ended.notify_all();
    if (wake)
        m_options.wake();
    // start() joins this thread before it replaces the options, so the callback stays valid.
    if (m_options.onFinished)
        m_options.onFinished(end);
}

} // namespace ql::engine::search
