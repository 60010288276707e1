/*
 * A top-level window showing the platform's pages in a browser box, with home and registration
 * buttons, a progress bar and a read-only notice line along the bottom. open shows the window and
 * reads the platform record on the worker pool. A successful read sets both addresses and the
 * notice and starts the first navigation; a failed one is logged and put into the notice's tool
 * tip, and recordRead is emitted either way. layOut runs at construction and on every resize and
 * moves the controls to the positions platformLayout computes. m_closing is the flag handed to the
 * gateway for each read and is set when the window is destroyed.
 */
#include "ui/dialogs/platformwindow.h"

#include "ui/browser/browserbox.h"
#include "ui/browser/rightclickfilter.h"
#include "ui/common/failurelog.h"
#include "ui/common/qtext.h"
#include "ui/common/widgets.h"
#include "ui/common/workers.h"
#include "ui/dialogs/platformlayout.h"

#include "online/platformrecord.h"

#include "dialogs/platformwindow.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace ql::ui {

namespace dialogs = engine::dialogs;

namespace {

constexpr int kButtonHeight = 26;
constexpr int kProgressHeight = 18;

} // namespace

PlatformWindow::PlatformWindow(const online::GatewayClients &gateway, QThreadPool *pool, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_gateway(gateway)
    , m_pool(pool)
    , m_closing(std::make_shared<std::atomic<bool>>(false))
{
    setObjectName(QStringLiteral("PlatformWindow"));
    setWindowTitle(QStringLiteral("购彩平台，有问题请与平台客服联系"));

    m_box = named(new BrowserBox(this), QStringLiteral("超文本浏览框1"));
    m_box->move(4, 4);
    m_rightClicks = new RightClickFilter(this);
    m_home = named(new QPushButton(QStringLiteral("娱乐平台"), this), QStringLiteral("按钮5"));
    m_home->setGeometry(4, 0, 80, kButtonHeight);
    m_register = named(new QPushButton(QStringLiteral("注册新用户帐号"), this), QStringLiteral("按钮1"));
    m_register->setGeometry(90, 0, 110, kButtonHeight);
    m_progress = named(new QProgressBar(this), QStringLiteral("进度条1"));
    m_progress->setGeometry(206, 0, 100, kProgressHeight);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_notice = named(new QLineEdit(this), QStringLiteral("编辑框1"));
    m_notice->setReadOnly(true);
    m_notice->setGeometry(312, 0, 100, kButtonHeight);
    m_back = named(new QPushButton(QStringLiteral("返回"), this), QStringLiteral("按钮4"));
    m_back->setGeometry(0, 0, 80, kButtonHeight);

    connect(m_home, &QPushButton::clicked, this, [this] { m_box->navigate(m_homeAddress); });
    connect(m_register, &QPushButton::clicked, this, [this] { m_box->navigate(m_registrationAddress); });
    connect(m_back, &QPushButton::clicked, this, &QWidget::close);
    connect(m_box, &BrowserBox::progressChanged, this,
        [this](int percent) { m_progress->setValue(shownProgress(percent)); });
    connect(m_box, &BrowserBox::downloadFinished, this, [this] { m_rightClicks->hook(m_box); });

    // Before the window is shown, a resize does not deliver resizeEvent at once, so layOut is
    // called directly here.
    resize(863, 547);
    layOut();
}

PlatformWindow::~PlatformWindow()
{
    // This is the same flag passed to the gateway in open, so it is set as the window goes away.
    m_closing->store(true);
}

void PlatformWindow::open()
{
    show();
    raise();
    activateWindow();
    // The work lambda holds its own copy of m_closing, which keeps the flag alive while the read
    // runs even after the window is gone; done and failed then do not run, since this window is
    // their context.
    runBlocking(
        m_pool, this,
        [gateway = m_gateway.primary(m_closing.get()), closing = m_closing] {
            return online::readPlatformRecord(gateway);
        },
        [this](const net::Fetched<dialogs::PlatformPages> &pages) {
            // Only a successful read changes the addresses, so after a failure the home and
            // register buttons keep the previous ones, which are empty before the first successful
            // read.
            if (pages.ok()) {
                m_homeAddress = fromGbk(pages.data().home);
                m_registrationAddress = fromGbk(pages.data().registration);
                m_notice->setText(fromGbk(pages.data().notice));
                m_box->navigate(m_homeAddress);
                // Clearing the tool tip drops any reason left by an earlier failed read.
                m_notice->setToolTip(QString());
            } else {
                logFailure("platform record", pages.failure());
                // The empty notice line says why it stays empty.
                m_notice->setToolTip(failureReason("platform record", pages.failure()));
            }
            emit recordRead();
        },
        [this](const QString &what) {
            // Anything thrown by the read or by done becomes a NotRead failure, so it is logged
            // and shown the same way as a failed read.
            const net::Failure failure {net::FailureKind::NotRead, what.toStdString()};
            logFailure("platform record", failure);
            m_notice->setToolTip(failureReason("platform record", failure));
            emit recordRead();
        });
}

void PlatformWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void PlatformWindow::layOut()
{
    // The frame's width counts, as the window's width does for the user; before the window is
    // shown (or without a window manager) there is none.
    const int windowWidth = qMax(frameGeometry().width(), width());
    const auto l = platformLayout(windowWidth, width(), height());
    // Negative sizes from a very small window are clamped to zero.
    m_box->resize(qMax(l.browserWidth, 0), qMax(l.browserHeight, 0));
    for (QWidget *w : {static_cast<QWidget *>(m_register), static_cast<QWidget *>(m_back),
             static_cast<QWidget *>(m_home), static_cast<QWidget *>(m_notice)})
        w->move(w->x(), l.buttonTop);
    // m_register was just moved to buttonTop, so this puts the bar at the layout's progressTop.
    m_progress->move(m_progress->x(), m_register->y() + 4);
    m_back->move(l.backLeft, m_back->y());
    // A window narrower than the controls leaves no room for the notice: it goes out of sight
    // rather than taking a size of zero or less.
    if (l.noticeWidth > 0) {
        m_notice->resize(l.noticeWidth, m_notice->height());
        m_notice->setVisible(true);
    } else {
        m_notice->setVisible(false);
    }
}

} // namespace ql::ui
