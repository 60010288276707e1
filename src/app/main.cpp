// The desktop program: builds the windows and runs the event loop.
//
// Option --home DIR keeps PLANBASE.ini and qingluan.ini in DIR instead of the program
// directory (portable use and the end-to-end tests).

#include "platform/paths.h"
#include "ui/app/session.h"
#include "ui/mainwindow/mainwindow.h"

#include <QApplication>
#include <QCommandLineParser>

#include <unistd.h>

int main(int argc, char **argv)
{
    // The embedded browser refuses to start as root without this.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qingluan"));
    QApplication::setOrganizationName(QStringLiteral("qingluan"));

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption home(QStringLiteral("home"), QStringLiteral("Directory for PLANBASE.ini and qingluan.ini."),
                            QStringLiteral("DIR"));
    parser.addOption(home);
    parser.process(app);

    ql::ui::Session session(ql::platform::resolveProgramPaths(parser.value(home)));
    ql::ui::MainWindow window(session);
    if (window.runCreationStep() != ql::ui::MainWindow::StartOutcome::Show)
        return 0;
    window.show();
    return app.exec();
}
