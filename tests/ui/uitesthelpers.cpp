#include "uitesthelpers.h"

#include "ui/common/messages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

MessageLog::MessageLog()
{
    ql::ui::Messages::setHandler([this](const QString &t) { texts.append(t); });
}

MessageLog::~MessageLog() { ql::ui::Messages::setHandler(nullptr); }

bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QTest::qWait(10);
    }
    return true;
}

void whenStartWindowReady(const std::function<void(QWidget *)> &action)
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() != QStringLiteral("StartWindow") || !w->isVisible())
                continue;
            auto *enter = w->findChild<QPushButton *>(QStringLiteral("免费登陆开始使用"));
            if (enter && enter->isEnabled()) {
                timer->stop();
                timer->deleteLater();
                action(w);
                return;
            }
        }
    });
    timer->start(20);
}
