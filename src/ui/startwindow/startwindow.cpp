/*
 * Builds a modal dialog with three browser boxes, a status label, a site link and two buttons, and
 * drives it from a StartSequence it only references. The first show starts the sequence. Each
 * statusChanged replaces the label text and the current detail, and the tool tip joins that detail
 * with every reason added so far. Both buttons stay disabled until enableButtons or showOutdated
 * is called. Any close goes through done, which cancels the sequence before emitting closed.
 */
#include "ui/startwindow/startwindow.h"

#include "ui/browser/browserbox.h"
#include "ui/browser/rightclickfilter.h"
#include "ui/common/weblinks.h"
#include "ui/common/widgets.h"
#include "ui/startwindow/startsequence.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace ql::ui {
StartWindow::StartWindow(StartSequence &sequence, QWidget *parent)
    : QDialog(parent)
    , m_sequence(sequence)
{
    setObjectName(QStringLiteral("StartWindow"));
    setWindowTitle(QStringLiteral("登陆青鸾计划通"));
    setWindowModality(Qt::ApplicationModal);
    resize(753, 670);

    auto *layout = new QVBoxLayout(this);
    auto *boxes = new QGridLayout;
    // One filter, parented to the dialog, serves all three boxes.
    m_rightClicks = new RightClickFilter(this);
    for (int i = 0; i < kPageCount; ++i) {
        auto *box = named(new BrowserBox(this), QStringLiteral("超文本浏览框%1").arg(i + 1));
        box->setMinimumSize(200, 150);
        m_boxes[static_cast<std::size_t>(i)] = box;
        // Each box builds its inner widgets while loading: whichever finishes, all are guarded.
        connect(box, &BrowserBox::downloadFinished, this, [this] {
            for (BrowserBox *b : m_boxes)
                m_rightClicks->hook(b);
        });
    }
    // Box 1 spans both columns of row 0; boxes 2 and 3 share row 1.
    boxes->addWidget(m_boxes[0], 0, 0, 1, 2);
    boxes->addWidget(m_boxes[1], 1, 0);
    boxes->addWidget(m_boxes[2], 1, 1);
    // Stretch factor 1 gives the boxes all spare height, while the labels and buttons keep their
    // natural size.
    layout->addLayout(boxes, 1);

    layout->addWidget(named(new QLabel(QString(), this), QStringLiteral("标签1")));

    m_status = named(new QLabel(QStringLiteral("程序启动中..."), this), QStringLiteral("开始状态标签"));
    m_status->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_status);

    auto *buttons = new QHBoxLayout;
    m_siteLink = named(new QLabel(this), QStringLiteral("超级链接框1"));
    connect(m_siteLink, &QLabel::linkActivated, this, [](const QString &address) { openWebAddress(address); });
    buttons->addWidget(m_siteLink);
    buttons->addStretch(1);
    m_enter = named(new QPushButton(QStringLiteral("进入计划系统"), this), QStringLiteral("免费登陆开始使用"));
    m_enter->setEnabled(false);
    // Without auto-default, Return does not press whichever button has focus.
    m_enter->setAutoDefault(false);
    m_exit = named(new QPushButton(QStringLiteral("退出程序"), this), QStringLiteral("退出程序"));
    m_exit->setEnabled(false);
    m_exit->setAutoDefault(false);
    buttons->addWidget(m_enter);
    buttons->addWidget(m_exit);
    layout->addLayout(buttons);

    // Reasons from addReason are kept; only the text and the detail are replaced.
    connect(&m_sequence, &StartSequence::statusChanged, this, [this](const QString &text, const QString &detail) {
        m_status->setText(text);
        m_detail = detail;
        showDetails();
    });
    // The detail behind the status shows on a click as well as on hovering.
    m_status->installEventFilter(this);
    connect(m_enter, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);
}

void StartWindow::setPageAddresses(const QStringList &addresses)
{
    // QStringList::value gives an empty string past the end, so a shorter list navigates the
    // remaining boxes to an empty address, and items beyond the third are never read.
    for (int i = 0; i < kPageCount; ++i)
        m_boxes[static_cast<std::size_t>(i)]->navigate(addresses.value(i));
}

void StartWindow::addReason(const QString &reason)
{
    m_reasons.append(reason);
    showDetails();
}

void StartWindow::showDetails()
{
    // Detail comes first, then the reasons in the order added: detail "D" with reasons "R1" and
    // "R2" gives "D\nR1\nR2". With neither, the tool tip is empty and clicks show nothing.
    QStringList lines = m_reasons;
    if (!m_detail.isEmpty())
        lines.prepend(m_detail);
    m_status->setToolTip(lines.join(QLatin1Char('\n')));
}

void StartWindow::enableButtons()
{
    m_exit->setEnabled(true);
    m_enter->setEnabled(true);
}

void StartWindow::showOutdated(const QString &status)
{
    m_status->setText(status);
    // Unlike enableButtons, entering stays off, so leaving is the only choice.
    m_enter->setEnabled(false);
    m_exit->setEnabled(true);
}

void StartWindow::setSiteAddress(const QString &address)
{
    m_siteAddress = address;
    m_siteLink->setText(linkMarkup(address, QStringLiteral("青鸾计划通网站")));
}

void StartWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // showEvent runs on every show, so the flag keeps the sequence to a single start.
    if (!m_started) {
        m_started = true;
        m_sequence.start();
    }
}

bool StartWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The press is not consumed: the base filter's answer is returned either way.
    if (watched == m_status && event->type() == QEvent::MouseButtonPress && !m_status->toolTip().isEmpty())
        QToolTip::showText(
            static_cast<QMouseEvent *>(event)->globalPosition().toPoint(), m_status->toolTip(), m_status);
    return QDialog::eventFilter(watched, event);
}

void StartWindow::done(int result)
{
    // Whatever closes the window (enter, exit, title bar, Esc), the stages still to come do
    // not run; work in flight is cancelled by its owner when the program ends.
    m_sequence.cancel();
    QDialog::done(result);
    emit closed(result == QDialog::Accepted);
}

} // namespace ql::ui
