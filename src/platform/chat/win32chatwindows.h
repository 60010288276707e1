#pragma once
// Chat windows on a Windows desktop: the messenger's window messages, sent synchronously.

#include "platform/chat/chatwindows.h"

#include <QObject>

namespace ql::platform {

// A QObject only to be the context of its delayed answers: none comes after it is gone.
class Win32ChatWindows : public QObject, public ChatWindows {
public:
    std::vector<ChatWindow> list(const engine::chat::ChatFilter &filter) override;
    void send(
        const QString &title, const QString &text, const engine::chat::ChatFilter &filter, SendDone done) override;
};

} // namespace ql::platform
