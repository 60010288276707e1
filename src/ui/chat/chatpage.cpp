/*
 * Builds the QQ page's widgets and ties them to a ChatSender that sends to chat windows one at a
 * time. discover lists the windows that match m_filter, formats their titles through listEntries
 * and rebuilds the check list, keeping earlier ticks by text. sendToTicked gathers the ticked
 * texts, formats the report through sentText with the platform's line ends (going through GBK and
 * back), and hands the batch to the sender. Each sent signal adds to m_delivered or m_closed. idle
 * turns both into the status line and resets them for the next batch.
 */
#include "ui/chat/chatpage.h"

#include "ui/chat/chatsender.h"
#include "ui/common/qtext.h"
#include "ui/common/widgets.h"

#include "chat/chatrules.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace ql::ui {

namespace {

const QString kHelp
    = QStringLiteral("QQ群发使用说明：\r\n1.打开要发送的QQ聊天窗口。\r\n2.聊天窗口不可以合并，每具窗口需独立。\r\n3."
                     "QQ聊天发送消息方式设为：按Enter键发送消息\r\n4.软件内刷新可发送的QQ会话窗口并选择接收窗口。\r\n5."
                     "测试发送计划功能的话，可启动：开始启动自动发送");
const QString kNoneTicked = QStringLiteral("没有勾选接收的会话窗口，未发送。请先在左边列表中勾选要发送的窗口。");
const QString kReady = QStringLiteral("确定设置完成，可以按下面按钮，测试成功后就可以启动自动化发送了。");

} // namespace

// Members are initialised in declaration order, and m_sender is declared before m_windows, so the
// sender gets the parameter before it is moved into m_windows.
ChatPage::ChatPage(std::shared_ptr<platform::ChatWindows> windows, QWidget *parent)
    : QWidget(parent)
    , m_sender(new ChatSender(windows, this))
    , m_windows(std::move(windows))
{
    setObjectName(QStringLiteral("QQ群发页"));
    m_sender->setObjectName(QStringLiteral("chatSender"));
    auto *columns = new QHBoxLayout(this);
    m_list = named(new QListWidget, QStringLiteral("列表框"));
    columns->addWidget(m_list, 1);

    auto *side = new QVBoxLayout;
    auto *help = named(new QLabel(kHelp), QStringLiteral("标签128"));
    help->setWordWrap(true);
    side->addWidget(help);
    auto *discoverButton
        = named(new QPushButton(QStringLiteral("刷新可发送QQ会话窗口")), QStringLiteral("刷新可发送QQ会话窗口"));
    side->addWidget(discoverButton);
    auto *ready = named(new QLabel(kReady), QStringLiteral("标签129"));
    ready->setWordWrap(true);
    side->addWidget(ready);
    auto *testButton = named(new QPushButton(QStringLiteral("测试发送计划")), QStringLiteral("测试发送计划"));
    side->addWidget(testButton);
    m_autoSend = named(new QCheckBox(QStringLiteral("开始启动自动发送")), QStringLiteral("开始启动自动发送"));
    side->addWidget(m_autoSend);
    m_status = named(new QLabel, QStringLiteral("发送状态标签"));
    m_status->setWordWrap(true);
    side->addWidget(m_status);
    side->addStretch(1);
    columns->addLayout(side, 1);

    connect(discoverButton, &QPushButton::clicked, this, &ChatPage::discover);
    connect(testButton, &QPushButton::clicked, this, &ChatPage::testSendClicked);
    connect(m_sender, &ChatSender::sent, this, &ChatPage::noteSent);
    // idle comes only when the sender's queue is empty, so two batches queued back to back are
    // reported together as one line.
    connect(m_sender, &ChatSender::idle, this, [this] {
        QString text = QStringLiteral("已发送到 %1 个窗口。").arg(m_delivered);
        // Each closed window is named once, in the order it was first reported.
        for (const QString &title : std::as_const(m_closed))
            text += QStringLiteral("「") + title + QStringLiteral("」已关闭，未发送。");
        showStatus(text);
        m_delivered = 0;
        m_closed.clear();
    });
}

void ChatPage::noteSent(const QString &title, bool delivered)
{
    if (delivered)
        ++m_delivered;
    else if (!m_closed.contains(title))
        m_closed.append(title);
}

void ChatPage::showStatus(const QString &text)
{
    m_status->setText(text);
}

void ChatPage::setFilter(engine::chat::ChatFilter filter)
{
    m_filter = std::move(filter);
}

bool ChatPage::autoSendOn() const
{
    return m_autoSend->isChecked();
}

void ChatPage::discover()
{
    std::vector<std::string> titles;
    for (const platform::ChatWindow &w : m_windows->list(m_filter))
        titles.push_back(w.title.toStdString());
    // A refresh keeps the ticks of the windows still listed: with automatic sending on, a
    // refresh must not silently stop the sends to every chat.
    QStringList ticked;
    // The ticks are read before the list is cleared, since clearing deletes the items.
    for (int row = 0; row < m_list->count(); ++row)
        if (m_list->item(row)->checkState() == Qt::Checked)
            ticked.append(m_list->item(row)->text());
    m_list->clear();
    for (const std::string &entry : engine::chat::listEntries(titles)) {
        const QString text = QString::fromStdString(entry);
        auto *item = new QListWidgetItem(text, m_list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Entries of one text keep as many ticks as they had, from the top.
        const bool keep = ticked.removeOne(text);
        item->setCheckState(keep ? Qt::Checked : Qt::Unchecked);
    }
}

void ChatPage::sendToTicked(const QString &report)
{
    QStringList titles;
    // Top-to-bottom order here is the order the windows are sent to.
    for (int row = 0; row < m_list->count(); ++row)
        if (m_list->item(row)->checkState() == Qt::Checked)
            titles.append(m_list->item(row)->text());
    // A press that sends nothing says why, or the user is left guessing.
    if (titles.isEmpty()) {
        showStatus(kNoneTicked);
        return;
    }
    // The current filter travels with every job, so each window is looked up with the filter in
    // force at the moment of the press.
    m_sender->send(titles, fromGbk(engine::chat::sentText(toGbk(report), m_windows->lineEnds())), m_filter);
}

} // namespace ql::ui
