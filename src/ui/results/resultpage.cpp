#include "ui/results/resultpage.h"

#include "ui/common/messages.h"
#include "ui/common/qtext.h"
#include "ui/common/safetextedit.h"
#include "ui/common/widgets.h"

#include "plans/planmessages.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

namespace ql::ui {

ResultPage::ResultPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("显结果页"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    m_box = named(new SafePlainTextEdit(this), QStringLiteral("结果编辑框"));
    m_box->setReadOnly(true);
    m_box->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(m_box, 1);
    auto *row = new QHBoxLayout;
    m_stats = named(new QLabel(this), QStringLiteral("计划统计标签"));
    m_stats->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long line wraps under the box instead of widening the window to its length.
    m_stats->setWordWrap(true);
    m_stats->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_stats->setMinimumWidth(1);
    row->addWidget(m_stats, 1);
    auto *copy = named(new QPushButton(QStringLiteral("一键复制计划内容"), this), QStringLiteral("按钮4"));
    row->addWidget(copy);
    layout->addLayout(row);
    connect(copy, &QPushButton::clicked, this, &ResultPage::copyReport);
}

void ResultPage::showReport(const QString &report, int firstShown, int lastShown)
{
    showText(report);
    m_reportShown = true;
    // Down to the last line wanted, then up to the first: with room for both, both show, and
    // the first stays in view when there is not.
    scrollToLine(lastShown);
    scrollToLine(firstShown);
}

void ResultPage::scrollToLine(int line)
{
    const QTextBlock block = m_box->document()->findBlockByNumber(line);
    if (!block.isValid())
        return;
    QTextCursor cursor(block);
    m_box->setTextCursor(cursor);
    m_box->ensureCursorVisible();
}

void ResultPage::setStatistics(const QString &line)
{
    m_stats->setText(line);
    m_stats->setToolTip(line);
}

void ResultPage::showNotice(const QString &notice)
{
    showText(notice);
    m_reportShown = false;
}

void ResultPage::showText(const QString &crlfText)
{
    m_report = crlfText;
    // The box shows lines; the CRLF form is what gets copied and sent.
    m_box->setPlainText(QString(crlfText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void ResultPage::clear()
{
    if (!m_reportShown)
        return;
    m_reportShown = false;
    m_report.clear();
    m_box->clear();
    m_stats->clear();
    m_stats->setToolTip(QString());
}

void ResultPage::copyReport()
{
    QApplication::clipboard()->setText(m_report);
    Messages::show(this, fromGbk(engine::plans::messages::reportCopied()));
}

} // namespace ql::ui
