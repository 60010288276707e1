/*
 * Routes Qt's messages into a size-capped log file through one process-wide handler.
 * installProgramLog records the log, plus the handler it replaces, in shared state. handle writes
 * each message under that state's mutex and passes it on to the earlier handler when it should.
 * removeProgramLog puts the earlier handler back. ProgramLog appends under its own mutex and
 * rotates to a single .1 copy when the next line would pass the cap.
 */
#include "ui/app/programlog.h"

#include <QDateTime>
#include <QMutexLocker>

#include <cstdio>

namespace ql::ui {

namespace {

// Shared by every thread that logs; log, echo and previous are read and changed only under mutex.
struct Installed {
    QMutex mutex; // held while a message is written, so the log cannot go meanwhile
    ProgramLog *log = nullptr;
    bool echo = false;
    QtMessageHandler previous = nullptr;
    bool active = false; // the handler is installed
};

Installed &installed()
{
    static Installed state;
    return state;
}

const char *levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    }
    return "message";
}

// Writes the message to the log when one is set, then picks where else it goes. It goes to the
// earlier handler when echo is on, when there is no log, or when the message is fatal. With no
// earlier handler, stderr gets only what the log did not take.
void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Anything the writing itself reports comes back here: it goes on, not into the log again.
    thread_local bool writing = false;
    QtMessageHandler previous = nullptr;
    bool written = false;
    // A message raised on this thread while a line is being written skips the log; with previous
    // left null, it falls through to stderr.
    if (!writing) {
        writing = true;
        Installed &state = installed();
        QMutexLocker lock(&state.mutex);
        if (state.log) {
            written = true;
            state.log->write(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz "))
                + QLatin1String(levelName(type)) + QStringLiteral(": ") + message);
        }
        if (state.echo || !state.log || type == QtFatalMsg)
            previous = state.previous;
        writing = false;
    }
    // The earlier handler runs after the state's mutex is released.
    if (previous)
        previous(type, context, message);
    else if (!written)
        fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

ProgramLog::ProgramLog(const QString &path, qint64 cap)
    : m_file(path)
    , m_cap(cap)
{
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        m_error = m_file.errorString();
}

void ProgramLog::write(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    QMutexLocker lock(&m_mutex);
    if (!m_file.isOpen())
        return;
    // An empty file takes any line, even one larger than the cap. Otherwise, with a 1 MiB cap and
    // a file of 1,048,500 bytes, a 100-byte line rotates the file first.
    if (m_file.size() > 0 && m_file.size() + bytes.size() > m_cap)
        rotate();
    // rotate may have failed to reopen the file, in which case this line is dropped.
    if (m_file.isOpen()) {
        m_file.write(bytes);
        m_file.flush();
    }
}

void ProgramLog::rotate()
{
    const QString path = m_file.fileName();
    const QString old = path + QStringLiteral(".1");
    m_file.close();
    // The old copy is removed first so that the rename can take its name.
    QFile::remove(old);
    QFile::rename(path, old);
    // When the rename failed, the full log starts again rather than grow past its cap.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        m_error = m_file.errorString();
}

void installProgramLog(ProgramLog *log, bool echo)
{
    Installed &state = installed();
    {
        QMutexLocker lock(&state.mutex);
        state.log = log;
        state.echo = echo;
        state.active = true;
    }
    QtMessageHandler previous = qInstallMessageHandler(handle);
    // Installing twice hands back this same handler; saving that as previous would make handle
    // call itself.
    if (previous != handle) {
        QMutexLocker lock(&state.mutex);
        state.previous = previous;
    }
}

void removeProgramLog()
{
    Installed &state = installed();
    QMutexLocker lock(&state.mutex);
    if (!state.active)
        return;
    state.active = false;
    // Done under the mutex, so a message being written finishes before the log pointer is cleared.
    qInstallMessageHandler(state.previous);
    state.log = nullptr;
    state.previous = nullptr;
}

} // namespace ql::ui
