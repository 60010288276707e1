/*
 * Runs the stages added to the sequence in order on the UI thread, moving on at once after a stage
 * whose future is already finished. After an unfinished future it resumes in that future's
 * continuation. cancel() stops any further stages, and finished is emitted exactly once, true only
 * if every stage ran.
 */
#include "ui/startwindow/startsequence.h"

namespace ql::ui {

StartSequence::StartSequence(QObject *parent)
    : QObject(parent)
{
}

void StartSequence::addStage(QString name, Stage run)
{
    m_stages.push_back({std::move(name), std::move(run)});
}

void StartSequence::addStatus(const QString &text)
{
    addStage(QStringLiteral("status"), [this, text] {
        showStatus(text);
        // A default-constructed QFuture counts as finished, so runFrom moves straight on to the
        // next stage.
        return QFuture<void>();
    });
}

void StartSequence::start()
{
    // A second start() does nothing, so no stage ever runs twice.
    if (m_started)
        return;
    m_started = true;
    runFrom(0);
}

void StartSequence::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    // finished(false) is emitted only once; the checks in runFrom then keep finished(true) from
    // following.
    emit finished(false);
}

void StartSequence::runFrom(std::size_t index)
{
    for (; index < m_stages.size(); ++index) {
        if (m_cancelled)
            return;
        QFuture<void> pending = m_stages[index].run();
        if (!pending.isFinished()) {
            // The continuation runs in this object's thread and resumes at the next stage; a
            // cancel() in the meantime is caught by the check at the top of the loop.
            pending.then(this, [this, index] { runFrom(index + 1); });
            return;
        }
    }
    if (!m_cancelled)
        emit finished(true);
}

} // namespace ql::ui
