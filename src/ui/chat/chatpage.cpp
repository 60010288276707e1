#include "ui/chat/chatpage.h"

#include "ui/common/widgets.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace ql::ui {

ChatPage::ChatPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("QQ群发页"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(named(new QCheckBox(QStringLiteral("开始启动自动发送")), QStringLiteral("开始启动自动发送")));
    layout->addStretch(1);
}

} // namespace ql::ui
