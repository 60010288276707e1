// qingluan-chatsim: a stand-in for a chat program, for trying out and testing the chat sender
// on an X11 desktop. It opens chat windows of one window class with the titles given; each has
// an input box where Ctrl+V pastes and Return sends, and every message sent is written to the
// log as one line.
//
//   qingluan-chatsim --log FILE [--class NAME] --window TITLE... [--owned TITLE...]
//
// --class is the windows' class (WM_CLASS), by default the one qingluan.ini's [chat] expects;
// --owned opens a dialog of the first window (a window with an owner, never a chat). Once every
// window is up it prints "window INDEX ID TITLE" per window and then "ready". Commands on
// standard input, one per line: "close TITLE" closes the first open window of that title and
// answers "closed TITLE"; "clip TEXT" puts TEXT on the clipboard and answers "clipped".

#include "chatsimwindow.h"

#include <QApplication>
#include <QClipboard>
#include <QCommandLineParser>
#include <QPointer>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>
#include <QWindow>

#include <unistd.h>

#include <cstdio>
#include <vector>

namespace {

void say(const QString &line)
{
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Chat windows for the chat sender to type into."));
    parser.addHelpOption();
    const QCommandLineOption logOption(
        QStringLiteral("log"), QStringLiteral("File the sent messages are appended to."), QStringLiteral("FILE"));
    const QCommandLineOption classOption(QStringLiteral("class"),
        QStringLiteral("Window class of the windows (default TXGuiFoundation)."), QStringLiteral("NAME"),
        QStringLiteral("TXGuiFoundation"));
    const QCommandLineOption windowOption(
        QStringLiteral("window"), QStringLiteral("Opens a chat window with this title."), QStringLiteral("TITLE"));
    const QCommandLineOption ownedOption(QStringLiteral("owned"),
        QStringLiteral("Opens a dialog of the first window with this title."), QStringLiteral("TITLE"));
    parser.addOptions({logOption, classOption, windowOption, ownedOption});
    parser.process(app);
    if (!parser.isSet(logOption) || parser.values(windowOption).isEmpty()) {
        std::fputs("qingluan-chatsim: give --log FILE and at least one --window TITLE (see --help)\n", stderr);
        return 2;
    }
    // The window class the desktop reports for every window of this program (WM_CLASS).
    QApplication::setApplicationName(parser.value(classOption));

    ql::chatsim::MessageLog log(parser.value(logOption));
    if (!log.isOpen()) {
        std::fprintf(stderr, "qingluan-chatsim: cannot write %s\n", qPrintable(parser.value(logOption)));
        return 2;
    }

    std::vector<QPointer<ql::chatsim::ChatSimWindow>> windows;
    int index = 0;
    for (const QString &title : parser.values(windowOption))
        windows.emplace_back(new ql::chatsim::ChatSimWindow(++index, title, log));
    for (const QString &title : parser.values(ownedOption))
        windows.emplace_back(new ql::chatsim::ChatSimWindow(++index, title, log, windows.front()));
    for (auto &w : windows)
        w->show();

    // Ready once the X server shows every window.
    auto *readyCheck = new QTimer(&app);
    QObject::connect(readyCheck, &QTimer::timeout, &app, [&windows, readyCheck] {
        for (auto &w : windows)
            if (!w->windowHandle() || !w->windowHandle()->isExposed())
                return;
        readyCheck->stop();
        for (auto &w : windows)
            say(QStringLiteral("window %1 0x%2 %3")
                    .arg(w->objectName().mid(4))
                    .arg(w->winId(), 0, 16)
                    .arg(w->windowTitle()));
        say(QStringLiteral("ready"));
    });
    readyCheck->start(20);

    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending; // a command line read only in part so far
    QObject::connect(&commands, &QSocketNotifier::activated, &app, [&windows, &commands, &pending] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            commands.setEnabled(false); // standard input closed: keep running
            return;
        }
        pending.append(buffer, static_cast<qsizetype>(n));
        const qsizetype end = pending.lastIndexOf('\n');
        if (end < 0)
            return;
        const QString complete = QString::fromUtf8(pending.first(end));
        pending.remove(0, end + 1);
        for (const QString &line : complete.split(QLatin1Char('\n'))) {
            if (line.startsWith(QStringLiteral("close "))) {
                const QString title = line.mid(6);
                for (auto &w : windows) {
                    if (w && w->windowTitle() == title) {
                        delete w.data();
                        break;
                    }
                }
                say(QStringLiteral("closed ") + title);
            } else if (line.startsWith(QStringLiteral("clip "))) {
                QGuiApplication::clipboard()->setText(line.mid(5));
                say(QStringLiteral("clipped"));
            }
        }
    });
    return app.exec();
}
