#pragma once
// The page "QQ群发" of 选择夹2. For now it holds the switch 开始启动自动发送; the chat sender and
// the automatic send after a new draw join it later.

#include <QWidget>

namespace ql::ui {

class ChatPage : public QWidget {
    Q_OBJECT
public:
    explicit ChatPage(QWidget *parent = nullptr);
};

} // namespace ql::ui
