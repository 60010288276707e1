/*
 * A small always-on-top tool window that shows one draw's issue and result and counts down to
 * closing itself. open resets the engine's countdown, fills the labels, places the window where
 * the engine's popup position puts it within the screen's available area, and starts a one-second
 * timer. Each tick asks the countdown for the next label and whether to close. Closing, by the
 * button or by the countdown, stops the timer as well as hiding the window, so a hidden popup
 * never keeps ticking.
 */
#include "ui/dialogs/drawpopup.h"

#include "ui/common/qtext.h"
#include "ui/common/widgets.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace ql::ui {

namespace dialogs = engine::dialogs;

namespace {

const QString kCountdownFormText = QStringLiteral("6秒后自动关闭");

} // namespace

DrawPopup::DrawPopup(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("DrawPopup"));
    setWindowTitle(QStringLiteral("实时开奖"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(dialogs::kPopupWidth, dialogs::kPopupHeight);

    auto *brand = new QLabel(QStringLiteral(" 青鸾SSC："), this);
    brand->setGeometry(0, 4, 64, 20);
    m_issue = named(new QLabel(QStringLiteral("第100903120期"), this), QStringLiteral("标签6"));
    m_issue->setGeometry(64, 4, 120, 20);
    m_result = named(new QLabel(QStringLiteral("12345"), this), QStringLiteral("标签"));
    m_result->setGeometry(4, 26, 176, 30);
    m_result->setAlignment(Qt::AlignCenter);
    QFont big = m_result->font();
    big.setPointSize(big.pointSize() + 8);
    big.setBold(true);
    m_result->setFont(big);
    m_result->setStyleSheet(QStringLiteral("color: rgb(200, 0, 0);"));
    m_countdown = named(new QLabel(kCountdownFormText, this), QStringLiteral("标签2"));
    m_countdown->setGeometry(4, 62, 110, 20);
    auto *close = named(new QPushButton(QStringLiteral("关闭"), this), QStringLiteral("单选框1"));
    close->setGeometry(126, 60, 54, 24);
    close->setFocusPolicy(Qt::NoFocus);
    connect(close, &QPushButton::clicked, this, [this] {
        m_timer->stop();
        hide();
    });

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("时钟1"));
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &DrawPopup::tick);
}

void DrawPopup::open(const QString &issue, const QString &result)
{
    m_counter.restart();
    m_issue->setText(fromGbk(dialogs::popupIssueText(toGbk(issue))));
    m_result->setText(result);
    m_countdown->setText(kCountdownFormText);
    // The parent's screen is used when there is a parent; with no screen at all the window keeps
    // its last position.
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        const auto at = dialogs::popupPosition({area.x(), area.y(), area.width(), area.height()});
        move(at.x, at.y);
    }
    // start on a running timer restarts it, so a newer draw gets a full first second before the
    // next tick.
    m_timer->start();
    show();
}

void DrawPopup::tick()
{
    const auto t = m_counter.tick();
    m_countdown->setText(fromGbk(t.label));
    if (t.close) {
        m_timer->stop();
        hide();
    }
}

} // namespace ql::ui
