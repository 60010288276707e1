// The desktop program: builds the windows and runs the event loop.
//
// Option --home DIR keeps PLANBASE.ini and qingluan.ini in DIR instead of the program
// directory or the per-user data directory (portable use and the end-to-end tests). The log,
// qingluan.log, is kept there too; --verbose also prints it to stderr.

#include "buildinfo.h"
#include "platform/paths.h"
#include "ui/app/homelock.h"
#include "ui/app/programlog.h"
#include "ui/app/services.h"
#include "ui/app/session.h"
#include "ui/common/messages.h"
#include "ui/mainwindow/mainwindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QIcon>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

// --help and --version only print: they need no display, so they run without one.
bool onlyPrints(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        for (const char *option : {"-h", "--help", "--help-all", "-v", "--version"})
            if (std::strcmp(argv[i], option) == 0)
                return true;
    return false;
}

const QCommandLineOption &homeOption()
{
    static const QCommandLineOption home(QStringLiteral("home"),
        QStringLiteral("Directory for PLANBASE.ini, qingluan.ini and the web pages' storage (default: the "
                       "per-user data directory, or the program directory when run from its build folder)."),
        QStringLiteral("DIR"));
    return home;
}

const QCommandLineOption &verboseOption()
{
    static const QCommandLineOption verbose(QStringLiteral("verbose"),
        QStringLiteral("Print the log (qingluan.log in the home directory: every online failure with its reason) "
                       "to stderr as well."));
    return verbose;
}

void describeOptions(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral("青鸾计划通: plans, formula search and draw watching for 时时彩."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(homeOption());
    parser.addOption(verboseOption());
}

QIcon programIcon()
{
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1/qingluan.png").arg(size), QSize(size, size));
    return QIcon::fromTheme(QStringLiteral("qingluan"), icon);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setApplicationName(QStringLiteral("qingluan"));
    QCoreApplication::setApplicationVersion(
        QString::fromUtf8(ql::build::kVersion.data(), static_cast<qsizetype>(ql::build::kVersion.size())));
    if (onlyPrints(argc, argv)) {
        QCoreApplication app(argc, argv);
        QCommandLineParser parser;
        describeOptions(parser);
        parser.process(app); // prints and ends the program
        return 0;
    }

    // The embedded browser refuses to start as root without this.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // All pages share one renderer process: they are a few small pages of our own servers, and
    // every further process costs memory. A user's own flags win.
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--renderer-process-limit=1");

    QApplication app(argc, argv);
    // The desktop entry's name, which desktops match windows to.
    QGuiApplication::setDesktopFileName(QStringLiteral("net.qingluan.Qingluan"));
    QApplication::setWindowIcon(programIcon());
    // The start window closing must not end the program before the main window shows.
    QApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser parser;
    describeOptions(parser);
    parser.process(app);

    const ql::platform::ProgramPaths paths = ql::platform::resolveProgramPaths(parser.value(homeOption()));
    const ql::ui::HomeLock home = ql::ui::lockHome(paths.homeDir);
    if (!home.lock) {
        fprintf(stderr, "qingluan: %s\n", qPrintable(home.refusal));
        ql::ui::Messages::showTitled(
            nullptr, QStringLiteral("青鸾计划通"), home.refusal, [] { QCoreApplication::exit(0); });
        return app.exec();
    }
    // Only the instance that holds the home writes its log. A log that cannot be opened costs
    // the log, not the start: the messages then go to stderr as before.
    ql::ui::ProgramLog log(QDir(paths.homeDir).filePath(ql::ui::ProgramLog::fileName()));
    if (!log.isOpen())
        fprintf(stderr, "qingluan: no log in %s: %s\n", qPrintable(paths.homeDir), qPrintable(log.errorText()));
    ql::ui::installProgramLog(&log, parser.isSet(verboseOption()) || !log.isOpen());
    struct LogRemoval {
        ~LogRemoval() { ql::ui::removeProgramLog(); }
    } logRemoval;
    ql::ui::Session session(paths);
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
