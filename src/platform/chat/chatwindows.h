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
    // through, also when no such window is open or it went away meanwhile (it then receives
    // nothing). One send at a time: the next starts after `done`.
    virtual void send(
        const QString &title, const QString &text, const engine::chat::ChatFilter &filter, std::function<void()> done)
        = 0;
};

// The desktop's chat windows: X11 on Linux, Win32 on Windows; none where neither is available.
std::shared_ptr<ChatWindows> systemChatWindows();

// A desktop without chat windows: lists none and sends nowhere.
std::shared_ptr<ChatWindows> noChatWindows();

} // namespace ql::platform
