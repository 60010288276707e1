#pragma once
// The formula search: random candidate formulas back-tested on a pool of worker threads until
// the wanted number of rows is listed or a stop is requested.
//
// The window thread owns the draw table and the widgets; the search touches neither. start()
// copies what the back-tests need (SearchSnapshot) and every worker works on that copy with
// its own generator and back-tester. Rows reach the caller in the order they were found,
// through a callback or a queue the caller drains, and so do the search's end and a worker's
// failure; progress is a few atomics the caller may sample as often as it likes without
// slowing the workers.

#include "formula/evaluatorkind.h"
#include "search/backtest.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ql::engine::search {

enum class SearchEnd {
    None, // still running, or never started
    WantedReached, // the wanted number of rows was listed
    Stopped, // requestStop()
    Failed, // a worker failed (failure() says why); the others were stopped
};

// What waits in the queue of a search run without onRow: the rows found since the last
// takeEvents() in the order found, then, once, how the search ended.
struct SearchEvents {
    std::vector<SearchRow> rows;
    std::optional<SearchEnd> end; // set once, after the search's last row
    std::string failure; // with SearchEnd::Failed: what failed (UTF-8)
};

struct SearchOptions {
    // Worker threads; 0 means one per hardware thread.
    unsigned threads = 0;
    // Worker i seeds its generator with seed + i; without a seed each worker takes one from
    // std::random_device. With one thread and a seed, a run lists the same rows in the same
    // order every time.
    std::optional<std::uint64_t> seed;
    formula::EvaluatorKind evaluator = formula::EvaluatorKind::Fast;
    // Every listed row gets its honest figures (search/honest.h), and the search knows how many
    // rows luck alone would list. The extra work falls on listed rows only, and once per search.
    bool honest = false;
    // Called on a worker thread, under the search's lock, for every listed row in the order
    // found, with the row count including it. Rows are never more than wantedRows(). Without
    // it the rows and the end wait in a queue for takeEvents().
    std::function<void(const SearchRow &row, std::uint64_t rowCount)> onRow;
    // Queue mode: called on a worker thread when something new waits in the queue and the
    // owner has taken everything before it, so one call covers any number of rows. Typically
    // posts a drain to the owner's thread.
    std::function<void()> wake;
    // Called once when the last worker has ended (on that worker's thread, after every row).
    std::function<void(SearchEnd)> onFinished;
};

// One object owns one search at a time and its threads. start(), wait(), waitFor(), takeEvents(),
// the destructor and the progress accessors belong to the owning thread (the window thread);
// requestStop() may come from anywhere. Both callbacks must be quick and must not call start(),
// wait() or the destructor.
class SearchLoop {
public:
    SearchLoop() = default;
    // Requests a stop and joins the workers.
    ~SearchLoop();
    SearchLoop(const SearchLoop &) = delete;
    SearchLoop &operator=(const SearchLoop &) = delete;

    // Starts a search on a snapshot of `table` taken now. Refused (false) while the previous
    // search has not ended: a stopped search ends before its workers' next candidate, so a
    // caller that wants to restart at once calls requestStop() and wait() first.
    bool start(const draws::DrawTable &table, const SearchSettings &settings, SearchOptions options = {});

    // Every worker ends before its next candidate, and no row is listed after it. Safe from any
    // thread, also from the callbacks.
    void requestStop();
    // Blocks until the workers of the last search have ended (by the wanted count or a stop) and
    // joins them; returns at once when none runs.
    void wait();
    // Waits at most `timeout` for the search to end; true when it has ended.
    bool waitFor(std::chrono::milliseconds timeout);
    // From start() until the last worker has ended.
    bool isRunning() const { return m_running.load(std::memory_order_acquire); }
    SearchEnd endReason() const;
    // What failed, with SearchEnd::Failed (UTF-8); empty otherwise.
    std::string failure() const;

    // Progress, cheap to sample from any thread. Candidates count while the list could still
    // take them: those finished after the list was full or the search stopped do not, nor
    // do those whose rate reached the limit with a formula that evaluates for no draw.
    std::uint64_t candidatesTested() const;
    std::uint64_t rowCount() const { return m_rowCount.load(std::memory_order_relaxed); }
    std::uint64_t wantedRows() const { return m_snapshot ? m_snapshot->wantedRows() : 0; }
    // Workers of the last search.
    unsigned threadCount() const { return m_counterCount; }
    // With SearchOptions::honest: the rows pure chance would have listed for the candidates
    // tested so far (candidatesTested() × π); nullopt otherwise, and while π is still being
    // worked out (the first worker does that before its first candidate; it is known once the
    // search has ended).
    std::optional<double> expectedByChance() const;
    // A formula some worker tested recently, for 测试公式标签. Each call asks the workers to
    // publish their next candidate, so the answer is at most one sampling period old and the
    // workers copy a formula only as often as it is asked for.
    std::string currentFormula() const;

    // What was queued since the last call (only without onRow).
    SearchEvents takeEvents();

private:
    // One per worker, on its own cache line: workers never write a shared counter.
    struct alignas(64) WorkerCounter {
        std::atomic<std::uint64_t> candidates {0};
    };

    void work(unsigned index, std::uint64_t seed);
    // False when the row came too late: the list was full or the search stopped.
    bool deliver(SearchRow &&row);
    void workerEnded();
    void fail(std::string what);
    // Under the lock: whether the owner must be woken for what was just queued.
    bool wakeNeeded();

    std::shared_ptr<const SearchSnapshot> m_snapshot;
    // With SearchOptions::honest: the earlier window's snapshot (null when the history is too
    // short for it) and π, the chance that a candidate is listed by luck alone, once known.
    std::shared_ptr<const SearchSnapshot> m_earlier;
    double m_chanceListing = 0;
    std::atomic<bool> m_chanceKnown {false};
    // Set by the destructor only: π is worked out even for a stopped search, whose end it
    // describes, but nobody waits for it any more once the owner goes.
    std::atomic<bool> m_abandon {false};
    SearchOptions m_options;
    std::vector<std::thread> m_threads;
    std::unique_ptr<WorkerCounter[]> m_counters;
    unsigned m_counterCount = 0;

    std::atomic<bool> m_stop {false};
    std::atomic<bool> m_running {false};
    std::atomic<std::uint64_t> m_rowCount {0};
    mutable std::atomic<bool> m_formulaWanted {true};

    mutable std::mutex m_mutex; // guards everything below
    std::condition_variable m_ended;
    unsigned m_activeWorkers = 0;
    SearchEnd m_end = SearchEnd::None;
    SearchEvents m_queue;
    bool m_woken = false; // a wake-up is out that takeEvents() has not answered yet
    std::string m_failure;
    std::string m_currentFormula;
};

} // namespace ql::engine::search
