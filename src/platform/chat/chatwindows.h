#pragma once
// The chat windows of the desktop, as the chat sender sees them: it lists them and sends a text
// to one of them (paste, then Enter). How a desktop finds, focuses and types into a window
// stays behind this interface.

#include "chat/chatrules.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace ql::platform {

struct ChatWindow {
    QString title;
    std::uint64_t handle = 0;
};

class ChatWindows {
public:
    virtual ~ChatWindows() = default;

    // The chat windows open now, in the desktop's order.
    virtual std::vector<ChatWindow> list(const engine::chat::ChatFilter &filter) = 0;

    // Pastes `text` into the first chat window titled exactly `title` and presses Enter there,
    // leaving the clipboard's text as it was. `done` runs on the calling thread once that is
    // through, with false when no such window is open or it went away or lost the focus
    // meanwhile (it then received nothing, or at most text it was not sent). One send at a
    // time: the next starts after `done`.
    using SendDone = std::function<void(bool delivered)>;
    virtual void send(const QString &title, const QString &text, const engine::chat::ChatFilter &filter, SendDone done)
        = 0;

    // The sends asked for are through: what the desktop changed for them (the keyboard focus)
    // goes back to how the user had it.
    virtual void sendsEnded() { }

    // How the desktop's text widgets want line breaks in a pasted text.
    virtual engine::chat::LineEnds lineEnds() const { return engine::chat::LineEnds::Crlf; }
};

// The desktop's chat windows: X11 on Linux, Win32 on Windows; none where neither is available.
std::shared_ptr<ChatWindows> systemChatWindows();

// A desktop without chat windows: lists none and sends nowhere.
std::shared_ptr<ChatWindows> noChatWindows();

} // namespace ql::platform
