#pragma once
// The start sequence: an ordered list of stages run while the start window is up. Every stage
// runs on the UI thread; one with blocking work hands it to the blocking pool and returns the
// future of that work, and the next stage runs once it ends. The window thread never waits.

#include <QFuture>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

namespace ql::ui {

class StartSequence : public QObject {
    Q_OBJECT
public:
    // What a stage returns ends the stage: a finished future (or none) at once.
    using Stage = std::function<QFuture<void>()>;

    explicit StartSequence(QObject *parent = nullptr);

    void addStage(QString name, Stage run);
    // A stage that shows a status text in 开始状态标签.
    void addStatus(const QString &text);
    // A status text from within a running stage, with what lies behind it (which host a load
    // waits for): the window keeps that off the status line, one click away.
    void showStatus(const QString &text, const QString &detail = {}) { emit statusChanged(text, detail); }

    void start();
    // The stages not begun yet do not run (the start window has closed).
    void cancel();
    bool cancelled() const { return m_cancelled; }

signals:
    void statusChanged(const QString &text, const QString &detail);
    // Every stage ran (`completed`), or the sequence was cancelled.
    void finished(bool completed);

private:
    void runFrom(std::size_t index);

    struct Entry {
        QString name;
        Stage run;
    };
    std::vector<Entry> m_stages;
    bool m_started = false;
    bool m_cancelled = false;
};

} // namespace ql::ui
