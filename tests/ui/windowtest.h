#pragma once
// The base of the window tests: a program home in a temporary directory, the session, the
// main window entered through its start window, the message boxes recorded instead of shown,
// and controls found by their names.

#include "ui/app/services.h"
#include "ui/app/session.h"
#include "ui/mainwindow/mainwindow.h"

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <vector>

#include <memory>
#include <optional>

// Records every message box text instead of showing it. A box counts as closed at once, unless
// the test holds boxes: then they close when it says.
struct MessageLog {
    MessageLog();
    ~MessageLog();
    QStringList texts;
    QStringList titles; // empty for a box under its window's title
    QStringList details; // what the box shows behind its details button; empty for none
    bool holdBoxes = false;
    void closeHeldBoxes();

private:
    std::vector<std::function<void()>> m_held;
};

class WindowTest : public QObject {
    Q_OBJECT
protected:
    // No network (every fetch answers ""), the machine's clock.
    static ql::ui::Services offlineServices();

    // The program's home, made on first use; a test may put files there before it starts.
    QString homePath();
    // Builds the window on the home and starts it; the test continues with the start window
    // coming up.
    void startWindow(ql::ui::Services services = offlineServices());
    // Starts the window and enters through the start window once it is ready.
    void enterWindow(ql::ui::Services services = offlineServices());
    // Enters, then puts the newest 361 draws of the bundled Chongqing history into the table.
    void enterWithHistory();
    // The start window while it is up, else null.
    static QWidget *startWindowShown();
    void closeWindow();

    // The control of that name in the main window (or `in`); the test program stops with the
    // name when there is none, so a renamed control fails loudly.
    template <typename T> T *find(const QString &name, QObject *in = nullptr) const
    {
        T *found = (in ? in : static_cast<QObject *>(window.get()))->findChild<T *>(name);
        if (!found)
            missing(name);
        return found;
    }

    // Plans are walked off the UI thread: waits until no run is going.
    void waitForPlanRuns();

    // The five position boxes 万千百十个 whose names end in `suffix`, as a mask ("00101").
    QString positionMask(const QString &suffix = QString()) const;

    // The newest `last` draws of a bundled draw file into the session's table.
    void fillDraws(const QString &dataFile, int last);
    // A picture of `w` as DIR/NAME.png when QL_SCREENSHOT_DIR is set (a look for people).
    static void saveScreenshot(QWidget *w, const QString &name);

    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<ql::ui::Session> session;
    std::unique_ptr<ql::ui::MainWindow> window;
    std::unique_ptr<MessageLog> messages;
    // The gateway the program is set up with (qingluan.ini, unless the test wrote its own). By
    // default a port that refuses, so that no test reads a gateway running on this machine;
    // the slot loader then says "取回数据错", which enterWindow() expects and drops.
    static inline const QString kNoGateway = QStringLiteral("http://127.0.0.1:9");
    QString gatewayUrl = kNoGateway;
    // What started() said, once it did.
    std::optional<bool> entered;

private:
    [[noreturn]] static void missing(const QString &name);
};
