#include "ui/startwindow/startsequence.h"

#include <QMetaObject>

namespace ql::ui {

void StartSequence::Context::setStatus(const QString &text)
{
    QMetaObject::invokeMethod(m_owner, [o = m_owner, text] { emit o->statusChanged(text); }, Qt::QueuedConnection);
}

void StartSequence::Context::onUi(std::function<void()> work)
{
    QMetaObject::invokeMethod(m_owner, [o = m_owner, w = std::move(work)] {
        if (!o->m_cancel.load())
            w();
    }, Qt::QueuedConnection);
}

StartSequence::StartSequence(QObject *parent) : QObject(parent) {}

StartSequence::~StartSequence() { cancelAndWait(); }

void StartSequence::addStage(QString name, std::function<void(Context &)> run)
{
    m_stages.push_back({std::move(name), std::move(run)});
}

void StartSequence::start()
{
    if (m_worker.joinable())
        return;
    m_worker = std::thread([this] { runAll(); });
}

void StartSequence::runAll()
{
    Context ctx(this);
    bool completed = true;
    for (auto &stage : m_stages) {
        if (m_cancel.load()) {
            completed = false;
            break;
        }
        stage.run(ctx);
        if (ctx.m_stop) {
            completed = false;
            break;
        }
    }
    m_done.store(true);
    QMetaObject::invokeMethod(this, [this, completed] { emit finished(completed && !m_cancel.load()); },
                              Qt::QueuedConnection);
}

void StartSequence::cancelAndWait()
{
    m_cancel.store(true);
    if (m_worker.joinable())
        m_worker.join();
}

}  // namespace ql::ui
