#pragma once
// Sends texts to chat windows one window after another, in the order they were asked for. A
// send asked for while another runs waits for it, so an automatic send after a new draw and
// the test button never type into windows at the same time.

#include "platform/chat/chatwindows.h"

#include <QObject>
#include <QStringList>

#include <deque>
#include <memory>

namespace ql::ui {

class ChatSender : public QObject {
    Q_OBJECT
public:
    explicit ChatSender(std::shared_ptr<platform::ChatWindows> windows, QObject *parent = nullptr);

    // Each title's window receives the text; a title whose window is not open receives nothing.
    void send(const QStringList &titles, const QString &text, const engine::chat::ChatFilter &filter);
    bool busy() const { return m_running; }

signals:
    // One window's send is through: `delivered` false when it was not open or went away.
    void sent(const QString &title, bool delivered);
    // Everything asked for is through.
    void idle();

private:
    struct Job {
        QString title;
        QString text;
        engine::chat::ChatFilter filter;
    };
    void next();

    std::shared_ptr<platform::ChatWindows> m_windows;
    std::deque<Job> m_jobs;
    bool m_running = false;
};

} // namespace ql::ui
