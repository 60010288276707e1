/*
 * Helpers for widget tests that run the program with no person present. MessageLog sends every
 * message box text into a list for as long as it exists. waitFor and whenStartWindowReady both
 * poll while the event loop keeps running. enterMainWindow builds a main window and arms the
 * start-window click before it runs the creation step. fillDraws loads the newest draws of a file
 * under QL_DATA_DIR into a session.
 */
#include "uitesthelpers.h"

#include "ui/common/messages.h"

#include "draws/drawfile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

MessageLog::MessageLog()
{
    // The handler keeps `this`; the destructor clears it, so no box text reaches a destroyed log.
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
        // qWait keeps handling events, so `done` can become true between checks.
        QTest::qWait(10);
    }
    return true;
}

void whenStartWindowReady(const std::function<void(QWidget *)> &action)
{
    // The timer is armed before the creation step so that its 20 ms ticks run while that step
    // shows the modal start window. It deletes itself after acting once.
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

void saveScreenshot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("QL_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

ql::ui::MainWindow *enterMainWindow(ql::ui::Session &session, ql::ui::MainWindow::Services services)
{
    // A missing fetcher becomes one that answers "" to every request, so nothing goes to the
    // network.
    if (!services.fetchers)
        services.fetchers = [](const std::atomic<bool> *) { return [](const std::string &) { return std::string(); }; };
    auto *window = new ql::ui::MainWindow(session, std::move(services));
    whenStartWindowReady([](QWidget *start) {
        start->findChild<QPushButton *>(QStringLiteral("免费登陆开始使用"))->click();
    });
    if (window->runCreationStep() != ql::ui::MainWindow::StartOutcome::Show) {
        delete window;
        return nullptr;
    }
    window->show();
    return window;
}

void fillDraws(ql::ui::Session &session, const QString &dataFile, int last)
{
    auto lines = ql::engine::draws::readDrawFile(
        (qEnvironmentVariable("QL_DATA_DIR") + QStringLiteral("/draws/") + dataFile).toStdString());
    if (!lines)
        qFatal("cannot read %s", qPrintable(dataFile));
    // With 500 lines and last = 361, skip is 139. With 100 lines, skip is 0 and every line is
    // added.
    const size_t skip = lines->size() > static_cast<size_t>(last) ? lines->size() - static_cast<size_t>(last) : 0;
    for (size_t i = skip; i < lines->size(); ++i)
        session.draws().addNewest((*lines)[i].first, (*lines)[i].second);
}
