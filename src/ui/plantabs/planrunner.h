#pragma once
// Runs the plan of a plan tab off the UI thread: a long formula may take seconds over a long
// history, and the window must keep answering meanwhile. The walk reads a copy of the draw
// table; its cells and the kind's settings are applied here, on the UI thread, once it is
// done. A newer run supersedes a running one, which gives up at its next plan.

#include "ui/plantabs/planpanel.h"

#include "plans/currentplan.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QThreadPool;

namespace ql::engine::store {
class SettingsStore;
}

namespace ql::ui {

class PlanRunner : public QObject {
    Q_OBJECT
public:
    PlanRunner(engine::draws::DrawTable &draws, engine::store::SettingsStore &store, QThreadPool *pool,
        QObject *parent = nullptr);
    ~PlanRunner() override;

    // Starts a run with the panel's values; a run still going is dropped.
    void run(const PlanInputs &inputs);
    // Runs again what run() was last given (kind, settings and formula as they were then); false
    // when nothing was run yet.
    bool rerunLast();
    // The table was emptied or replaced: a running walk spoke of draws that are gone.
    void cancel();
    bool running() const { return m_stop != nullptr; }
    // `then` runs once the runs asked for so far have ended (at once when none is going), so
    // what follows a plan run sees its report. Dropped by cancel().
    void afterRun(std::function<void()> then);

signals:
    // A run ended with this outcome, already applied to the table and the store.
    void finished(const engine::plans::CurrentPlanRun &outcome);
    // The walk itself failed (it threw): `what` says why.
    void failed(const QString &what);

private:
    void start(const PlanInputs &inputs);
    void conclude();

    engine::draws::DrawTable &m_draws;
    engine::store::SettingsStore &m_store;
    QThreadPool *m_pool;
    // The flag of the run going now; null when none is.
    std::shared_ptr<std::atomic<bool>> m_stop;
    std::optional<PlanInputs> m_last;
    std::vector<std::function<void()>> m_after;
};

} // namespace ql::ui
