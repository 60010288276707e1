#include "platform/chat/win32chatwindows.h"

#include "platform/chat/win32chat.h"

#include <QTimer>

namespace ql::platform {

std::vector<ChatWindow> Win32ChatWindows::list(const engine::chat::ChatFilter &filter)
{
    std::vector<ChatWindow> out;
    for (const auto &w : win32::topLevelWindows())
        if (engine::chat::isChatWindow(w, filter))
            out.push_back({QString::fromStdString(w.title), w.handle});
    return out;
}

void Win32ChatWindows::send(
    const QString &title, const QString &text, const engine::chat::ChatFilter &filter, SendDone done)
{
    const std::uint64_t window = win32::findWindow(filter.windowClass, title.toStdString());
    if (window)
        win32::pasteAndEnter(window, text.toStdString());
    QTimer::singleShot(0, this, [done = std::move(done), delivered = window != 0] { done(delivered); });
}

} // namespace ql::platform
