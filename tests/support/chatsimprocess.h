/*
 * Starts the chat simulator as a child process with its standard input and output on two pipes and
 * the log path on its command line, then waits for it to print "ready". Each command goes in as
 * one line and blocks until a named answer line comes back. What the windows received is read
 * afterwards from the log file, one tab-separated line per message, with its escapes undone. The
 * destructor closes both pipes, sends SIGTERM and reaps the child.
 */
#pragma once
// Runs the real qingluan-chatsim with its windows on the test's X display, talks to it over its
// standard input and output, and reads back what its windows received.

#include "serverprocess.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

class ChatSimProcess {
public:
    // One message a chat window received.
    struct Record {
        int window = 0;
        QString title;
        QString text;
    };

    static std::string binaryPath() { return builtProgram("QL_CHATSIM", "servers/chatsim/qingluan-chatsim"); }

    ChatSimProcess(const QString &logPath, const QStringList &args)
        : m_logPath(logPath)
    {
        int in[2];
        int out[2];
        // If either pipe fails, the constructor returns with no child, and ready() stays false.
        if (::pipe(in) != 0 || ::pipe(out) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            // After dup2 the child closes all four originals, so only descriptors 0 and 1 carry
            // the pipes; a copy of in[1] left open would keep the child's own input from ever
            // reaching end of file.
            for (int fd : {in[0], in[1], out[0], out[1]})
                ::close(fd);
            std::vector<std::string> all {binaryPath(), "--log", logPath.toStdString()};
            for (const QString &a : args)
                all.push_back(a.toStdString());
            execProgram(all);
        }
        ::close(in[0]);
        ::close(out[1]);
        m_in = in[1];
        m_out = out[0];
        m_ready = waitFor("ready");
    }
    ~ChatSimProcess()
    {
        if (m_in >= 0)
            ::close(m_in);
        if (m_out >= 0)
            ::close(m_out);
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
    }
    ChatSimProcess(const ChatSimProcess &) = delete;
    ChatSimProcess &operator=(const ChatSimProcess &) = delete;

    // Every window is up.
    bool ready() const { return m_ready; }

    // Sends one command line and waits (bounded) for its answer line.
    bool command(const QString &line, const QString &answer)
    {
        const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
        // A short write counts as failure; there is no retry.
        if (::write(m_in, bytes.constData(), static_cast<size_t>(bytes.size())) != bytes.size())
            return false;
        return waitFor(answer.toStdString());
    }

    // The messages received so far, in the order they were sent.
    std::vector<Record> records() const
    {
        std::vector<Record> out;
        QFile file(m_logPath);
        if (!file.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QStringList fields = QString::fromUtf8(line).split(QLatin1Char('\t'));
            // Lines without exactly three fields are skipped, which covers the empty piece after
            // the final newline.
            if (fields.size() != 3)
                continue;
            out.push_back({fields[0].toInt(), fields[1], unescape(fields[2])});
        }
        return out;
    }

private:
    static QString unescape(const QString &text)
    {
        QString out;
        for (qsizetype i = 0; i < text.size(); ++i) {
            // A backslash at the very end is kept as it stands; "a\\nb" becomes a, newline, b, and
            // an unknown escape such as "\\x" gives just "x".
            if (text[i] != QLatin1Char('\\') || i + 1 == text.size()) {
                out += text[i];
                continue;
            }
            const QChar c = text[++i];
            out += c == QLatin1Char('r') ? QLatin1Char('\r')
                : c == QLatin1Char('n')  ? QLatin1Char('\n')
                : c == QLatin1Char('t')  ? QLatin1Char('\t')
                                         : c;
        }
        return out;
    }

    bool waitFor(const std::string &wanted)
    {
        std::string line;
        char c;
        pollfd fd {m_out, POLLIN, 0};
        // Reads one byte at a time so nothing past the wanted line is taken from the pipe. Lines
        // before it are dropped. It gives up on end of file, a read error or 20 seconds without
        // output; that limit restarts with each byte. Lines must match exactly, so a trailing '\r'
        // would not match.
        while (::poll(&fd, 1, 20000) > 0 && ::read(m_out, &c, 1) == 1) {
            if (c != '\n') {
                line += c;
                continue;
            }
            if (line == wanted)
                return true;
            line.clear();
        }
        return false;
    }

    QString m_logPath;
    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    bool m_ready = false;
};
