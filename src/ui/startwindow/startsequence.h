#pragma once
// The start sequence: an ordered list of stages that runs on a worker thread while the start
// window is up. Stages never touch widgets: they report status texts and post work to the UI
// thread, which runs it in order.

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace ql::ui {

class StartSequence : public QObject {
    Q_OBJECT
public:
    class Context {
    public:
        // Shows a status text in 开始状态标签.
        void setStatus(const QString &text);
        // Runs `work` on the UI thread after everything posted before it; does not wait.
        void onUi(std::function<void()> work);
        // True once the start window has closed: stages end as soon as they can.
        bool cancelled() const { return m_owner->m_cancel.load(); }
        const std::atomic<bool> &cancelFlag() const { return m_owner->m_cancel; }
        // Ends the sequence after this stage (a newer version was found).
        void stopSequence() { m_stop = true; }

    private:
        friend class StartSequence;
        explicit Context(StartSequence *owner) : m_owner(owner) {}
        StartSequence *m_owner;
        bool m_stop = false;
    };

    struct Stage {
        QString name;
        std::function<void(Context &)> run;
    };

    explicit StartSequence(QObject *parent = nullptr);
    ~StartSequence() override;

    void addStage(QString name, std::function<void(Context &)> run);
    const std::vector<Stage> &stages() const { return m_stages; }

    void start();
    // Asks the stages to stop and waits for the worker to end.
    void cancelAndWait();
    bool running() const { return m_worker.joinable() && !m_done.load(); }

signals:
    void statusChanged(const QString &text);
    // All stages ran (`completed`), or the sequence was stopped by a stage or cancelled.
    void finished(bool completed);

private:
    void runAll();

    std::vector<Stage> m_stages;
    std::thread m_worker;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_done{false};
};

}  // namespace ql::ui
