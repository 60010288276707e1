// The desktop program: builds the windows and runs the event loop.
//
// Option --home DIR keeps PLANBASE.ini and qingluan.ini in DIR instead of the program
// directory (portable use and the end-to-end tests).

#include "platform/paths.h"
#include "ui/app/services.h"
#include "ui/app/session.h"
#include "ui/mainwindow/mainwindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include <unistd.h>

int main(int argc, char **argv)
{
    // The embedded browser refuses to start as root without this.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // All pages share one renderer process: they are a few small pages of our own servers, and
    // every further process costs memory. A user's own flags win.
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--renderer-process-limit=1");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qingluan"));
    QApplication::setOrganizationName(QStringLiteral("qingluan"));
    // The start window closing must not end the program before the main window shows.
    QApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption home(
        QStringLiteral("home"), QStringLiteral("Directory for PLANBASE.ini and qingluan.ini."), QStringLiteral("DIR"));
    parser.addOption(home);
    parser.process(app);

    ql::ui::Session session(ql::platform::resolveProgramPaths(parser.value(home)));
    ql::ui::MainWindow window(session, ql::ui::Services::real());
    QObject::connect(&window, &ql::ui::MainWindow::started, &window, [&window](bool entered) {
        if (entered)
            window.show();
        else
            QCoreApplication::exit(0);
    });
    // From inside the event loop, so that an early end (a store that cannot be opened) ends it.
    QTimer::singleShot(0, &window, &ql::ui::MainWindow::start);
    return app.exec();
}
