#pragma once
// The program's log, qingluan.log in its home: every message the program writes (an online
// failure with its kind, address and reason, a refusal by its name, a draw load that failed)
// with its time, so that a user who met "取回数据错" can find out why without a terminal. Past
// its cap the log becomes qingluan.log.1, the one old copy kept, and a new one starts.

#include <QFile>
#include <QMutex>
#include <QString>

namespace ql::ui {

class ProgramLog {
public:
    static constexpr qint64 kCap = 1024 * 1024;
    static QString fileName() { return QStringLiteral("qingluan.log"); }

    // Opens (or creates) the log at `path` to append to it.
    explicit ProgramLog(const QString &path, qint64 cap = kCap);
    bool isOpen() const { return m_file.isOpen(); }
    QString errorText() const { return m_error; }

    // Appends one line; from any thread. A line that cannot be written is let go: the log
    // must never stop the program.
    void write(const QString &line);

private:
    void rotate();

    QMutex m_mutex;
    QFile m_file;
    qint64 m_cap;
    QString m_error;
};

// Sends every message of the program (qWarning and the like, from any thread) to `log` with its
// time. With `echo`, each also goes on to the handler installed before (stderr, or a test's).
// `log` must stay until removeProgramLog().
void installProgramLog(ProgramLog *log, bool echo);
void removeProgramLog();

} // namespace ql::ui
