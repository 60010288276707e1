#include "ui/results/resultpage.h"

#include "ui/common/messages.h"
#include "ui/common/safetextedit.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ql::ui {

ResultPage::ResultPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("显结果页"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    m_box = new SafePlainTextEdit(this);
    m_box->setObjectName(QStringLiteral("结果编辑框"));
    m_box->setReadOnly(true);
    m_box->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(m_box, 1);
    auto *row = new QHBoxLayout;
    m_stats = new QLabel(this);
    m_stats->setObjectName(QStringLiteral("计划统计标签"));
    m_stats->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(m_stats, 1);
    m_copy = new QPushButton(QStringLiteral("一键复制计划内容"), this);
    m_copy->setObjectName(QStringLiteral("按钮4"));
    row->addWidget(m_copy);
    layout->addLayout(row);
    connect(m_copy, &QPushButton::clicked, this, &ResultPage::copyReport);
}

void ResultPage::setReport(const QString &report)
{
    m_report = report;
    // The box shows lines; the CRLF form is what gets copied and sent.
    QString shown = report;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_box->setPlainText(shown);
}

void ResultPage::setStatistics(const QString &line) { m_stats->setText(line); }

void ResultPage::copyReport()
{
    QApplication::clipboard()->setText(m_report);
    Messages::show(this, QStringLiteral("当前计划已复制到剪辑板！"));
}

}  // namespace ql::ui
