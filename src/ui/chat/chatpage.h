#pragma once
// The page "QQ群发" of 选择夹2: the chat windows found on the desktop in a check list, the
// buttons that find them and test a send, and the switch of the automatic send after every new
// draw. The report to send comes from outside; the main window hands it over.

#include "platform/chat/chatwindows.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QLabel;
class QListWidget;

namespace ql::ui {

class ChatSender;

class ChatPage : public QWidget {
    Q_OBJECT
public:
    explicit ChatPage(std::shared_ptr<platform::ChatWindows> windows, QWidget *parent = nullptr);

    // How chat windows are known (the program settings, read after the page is built).
    void setFilter(engine::chat::ChatFilter filter);

    // 开始启动自动发送 is ticked.
    bool autoSendOn() const;

    // Sends the report, three line breaks and the trailer to every ticked entry's window, one
    // after another from the top of the list. Nothing ticked, nothing sent.
    void sendToTicked(const QString &report);
    // A line under the buttons about the last send (发送状态标签).
    void showStatus(const QString &text);

signals:
    // 测试发送计划 was pressed: the main window answers with sendToTicked().
    void testSendClicked();

private:
    void discover();
    void noteSent(const QString &title, bool delivered);

    ChatSender *m_sender;
    QListWidget *m_list;
    QCheckBox *m_autoSend;
    QLabel *m_status;
    // The windows of the send under way: how many received it, which were closed.
    int m_delivered = 0;
    QStringList m_closed;
    engine::chat::ChatFilter m_filter;
    std::shared_ptr<platform::ChatWindows> m_windows;
};

} // namespace ql::ui
