#include "ui/plantabs/planrunner.h"

#include "ui/common/workers.h"

#include "plans/planwalk.h"

#include <utility>

namespace ql::ui {

namespace plans = engine::plans;

namespace {

// What tells whether the table still holds the draws a copy was taken of. Draws only come and
// go at the newest end or all at once, so the count and the newest issue tell it.
struct TableMark {
    std::size_t count = 0;
    std::string newest;
    bool operator==(const TableMark &) const = default;
};

TableMark markOf(const engine::draws::DrawTable &table)
{
    return {table.drawCount(), table.newestIssue()};
}

} // namespace

PlanRunner::PlanRunner(
    engine::draws::DrawTable &draws, engine::store::SettingsStore &store, QThreadPool *pool, QObject *parent)
    : QObject(parent)
    , m_draws(draws)
    , m_store(store)
    , m_pool(pool)
{
}

PlanRunner::~PlanRunner()
{
    // The pool outlives this object and waits for its jobs when it goes: let a long walk end.
    if (m_stop)
        m_stop->store(true);
}

void PlanRunner::run(const PlanInputs &inputs)
{
    if (m_stop)
        m_stop->store(true);
    m_last = inputs;
    start(inputs);
}

bool PlanRunner::rerunLast()
{
    if (!m_last)
        return false;
    run(*m_last);
    return true;
}

void PlanRunner::cancel()
{
    if (m_stop)
        m_stop->store(true);
    m_stop.reset();
    m_after.clear();
}

void PlanRunner::afterRun(std::function<void()> then)
{
    if (!m_stop) {
        then();
        return;
    }
    m_after.push_back(std::move(then));
}

void PlanRunner::start(const PlanInputs &inputs)
{
    auto stop = std::make_shared<std::atomic<bool>>(false);
    m_stop = stop;
    auto copy = std::make_shared<engine::draws::DrawTable>(m_draws);
    const TableMark mark = markOf(m_draws);
    runBlocking(
        m_pool, this,
        [copy, inputs, stop] {
            plans::PlanRun run = plans::runPlan(
                *copy, inputs.kind, inputs.startIssue, inputs.values, engine::formula::EvaluatorKind::Fast, stop.get());
            run.statistics.finding = inputs.finding;
            return run;
        },
        [this, inputs, stop, mark](plans::PlanRun walked) {
            if (stop != m_stop)
                return; // superseded or cancelled: a newer run or none speaks now
            if (markOf(m_draws) != mark) {
                // A draw came meanwhile, and nothing asked for a new run: walk again, as the
                // cells of the copy's draws no longer line up with the table's.
                start(inputs);
                return;
            }
            const plans::CurrentPlanRun outcome
                = plans::completePlanRun(m_draws, m_store, inputs.kind, inputs.values, std::move(walked));
            emit finished(outcome);
            conclude();
        },
        [this, stop](const QString &what) {
            if (stop != m_stop)
                return;
            emit failed(what);
            conclude();
        });
}

void PlanRunner::conclude()
{
    m_stop.reset();
    // A callback may start a new run, which then collects its own.
    auto after = std::exchange(m_after, {});
    for (auto &then : after)
        then();
}

} // namespace ql::ui
