/*
 * A fixed-size window holding a browser box inside a bordered frame, with a notice and a back
 * button below. open offsets the box inside the inner frame, which clips it, then hooks the
 * right-click filter and navigates; the filter is hooked again after each finished download.
 */
#include "ui/dialogs/calculatorwindow.h"

#include "ui/browser/browserbox.h"
#include "ui/browser/rightclickfilter.h"
#include "ui/common/widgets.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace ql::ui {

CalculatorWindow::CalculatorWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("CalculatorWindow"));
    setWindowTitle(QStringLiteral("青鸾计划通倍投计算器"));
    setFixedSize(1027, 533);

    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    frame->setGeometry(8, 8, 1005, 441);
    auto *inner = new QFrame(frame);
    inner->setGeometry(1, 1, 1004, 438);
    // The box is a child of the inner frame, not of the window, so it is the inner frame's
    // geometry that clips the box's negative offset.
    m_box = named(new BrowserBox(inner), QStringLiteral("超文本浏览框1"));
    m_box->setFrameShape(QFrame::NoFrame);
    m_rightClicks = new RightClickFilter(this);
    // The view's render widget comes with the first page, after the hook of the opening.
    connect(m_box, &BrowserBox::downloadFinished, this, [this] { m_rightClicks->hook(m_box); });

    auto *notice = new QLabel(
        QStringLiteral("提示：程序的倍投计算程序调用外部网站网页，有可能一些安全软件会提示有风险，如360安全软件等，"
                       "为了保证功能正常使用，请将安全设定为通过或允许。"),
        this);
    notice->setWordWrap(true);
    notice->setGeometry(12, 456, 880, 60);
    auto *back = new QPushButton(QStringLiteral("返回"), this);
    back->setObjectName(QStringLiteral("返回"));
    back->setGeometry(920, 468, 90, 32);
    // close only hides this top-level window, so a later open reuses the same box and filter.
    connect(back, &QPushButton::clicked, this, &QWidget::close);
}

void CalculatorWindow::open(const QString &address)
{
    // The page's head (162 px) and left margin (6 px) lie outside the frame.
    m_box->setGeometry(-6, -162, 1008, 633);
    m_rightClicks->hook(m_box);
    m_box->navigate(address);
    show();
    raise();
    activateWindow();
}

} // namespace ql::ui
