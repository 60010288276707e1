#pragma once
// Chat windows on an X11 desktop. A send focuses the window, puts the text on the clipboard,
// types Ctrl+V and then Return into it through XTest, and puts the clipboard's text back.
//
// X11 has no paste message: the target fetches the clipboard from this process while it
// handles Ctrl+V, so each step waits on a timer, never in a loop, and the event loop keeps
// serving the paste. Keys go to whatever has the focus, so nothing is typed unless the focus is
// on the target, and Return is not pressed if the focus left it during the paste.

#include "platform/chat/chatwindows.h"
#include "platform/chat/x11desktop.h"

#include <QObject>

#include <optional>

namespace ql::platform {

class X11ChatWindows : public QObject, public ChatWindows {
    Q_OBJECT
public:
    X11ChatWindows();
    ~X11ChatWindows() override;

    std::vector<ChatWindow> list(const engine::chat::ChatFilter &filter) override;
    void send(const QString &title, const QString &text, const engine::chat::ChatFilter &filter,
        std::function<void()> done) override;

private:
    struct Send {
        std::uint64_t window = 0;
        QString text;
        std::function<void()> done;
        int focusChecks = 0;
        bool clipboardTaken = false;
        std::optional<QString> savedText; // the clipboard's text before; none when it had none
        const char *keysDown = nullptr;
    };

    void waitForFocus();
    void paste();
    void pressEnter();
    void releaseKeys();
    void finish();
    void restoreClipboard();

    X11Desktop m_desktop;
    std::optional<Send> m_send;
};

} // namespace ql::platform
