#include "ui/direct/directpage.h"

#include "ui/common/safetextedit.h"
#include "ui/common/widgets.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ql::ui {

DirectPage::DirectPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("直选号页"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    m_summary = named(new QLabel(this), QStringLiteral("直选号码数标签"));
    layout->addWidget(m_summary);
    m_box = named(new SafePlainTextEdit(this), QStringLiteral("直选编辑框"));
    // Empty until the shrink fills it: the box says where its numbers come from.
    m_box->setPlaceholderText(QStringLiteral("这里显示号码缩水的直选号码：在“号码缩水”页设好条件，点“生成号码”即可。"));
    layout->addWidget(m_box, 1);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *copy = named(new QPushButton(QStringLiteral("复制号码"), this), QStringLiteral("复制直选号码按钮"));
    row->addWidget(copy);
    layout->addLayout(row);
    connect(copy, &QPushButton::clicked, this, &DirectPage::copyNumbers);
}

void DirectPage::showNumbers(const QString &text, const QString &summary)
{
    m_summary->setText(summary);
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_box->setPlainText(shown);
}

void DirectPage::copyNumbers()
{
    // The box may have been edited since: what it shows now is copied.
    QString text = m_box->toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    QApplication::clipboard()->setText(text);
}

} // namespace ql::ui
