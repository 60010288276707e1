/*
 * Queues one job per title and sends them one at a time. next() starts the front job. The
 * platform's callback emits sent and calls next() again, so a job starts only after the previous
 * one has answered. An empty queue ends the run with sendsEnded() and idle.
 */
#include "ui/chat/chatsender.h"

#include <QPointer>

namespace ql::ui {

ChatSender::ChatSender(std::shared_ptr<platform::ChatWindows> windows, QObject *parent)
    : QObject(parent)
    , m_windows(std::move(windows))
{
}

void ChatSender::send(const QStringList &titles, const QString &text, const engine::chat::ChatFilter &filter)
{
    for (const QString &title : titles)
        m_jobs.push_back({title, text, filter});
    // During a run this only queues; the callback chain reaches the new jobs.
    if (!m_running)
        next();
}

void ChatSender::next()
{
    // Also reached when send() was given no titles, so even an empty batch ends with sendsEnded()
    // and idle.
    if (m_jobs.empty()) {
        m_running = false;
        m_windows->sendsEnded();
        emit idle();
        return;
    }
    m_running = true;
    Job job = std::move(m_jobs.front());
    m_jobs.pop_front();
    // The desktop may outlive this sender (a window closed mid-send): its answer then goes nowhere.
    m_windows->send(
        job.title, job.text, job.filter, [self = QPointer<ChatSender>(this), title = job.title](bool delivered) {
            if (!self)
                return;
            emit self->sent(title, delivered);
            self->next();
        });
}

} // namespace ql::ui
