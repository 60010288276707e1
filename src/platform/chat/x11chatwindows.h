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
    void send(
        const QString &title, const QString &text, const engine::chat::ChatFilter &filter, SendDone done) override;
    void sendsEnded() override;
    // X11 text widgets take CR and LF as a line break each, so CRLF would double every line.
    engine::chat::LineEnds lineEnds() const override { return engine::chat::LineEnds::Lf; }

private:
    struct Send {
        std::uint64_t window = 0;
        QString text;
        SendDone done;
        bool delivered = false;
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
    // Where the keyboard was before the first send of a run of sends, and the last window typed
    // into: the focus goes back only while it is still there, never from where the user put it.
    std::uint64_t m_focusBefore = 0;
    std::uint64_t m_lastTarget = 0;
    bool m_inRun = false;
};

} // namespace ql::platform
