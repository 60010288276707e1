#pragma once
// One chat of the stand-in: the messages sent so far above an input box. Ctrl+V pastes the
// clipboard into the box and Return sends the box: the message is shown and written to the log
// as one record.

#include <QFile>
#include <QWidget>

class QPlainTextEdit;

namespace ql::chatsim {

class MessageBox;

// The log all windows write to: one line per sent message, "INDEX<TAB>TITLE<TAB>TEXT", the text
// with backslash, tab, CR and LF written as \\, \t, \r and \n.
class MessageLog {
public:
    explicit MessageLog(const QString &path);
    bool isOpen() const { return m_file.isOpen(); }
    void write(int window, const QString &title, const QString &text);

private:
    QFile m_file;
};

class ChatSimWindow : public QWidget {
    Q_OBJECT
public:
    // `index` counts the windows of this program from 1, in the order of the command line.
    ChatSimWindow(int index, const QString &title, MessageLog &log, QWidget *owner = nullptr);

private:
    void sendMessage(const QString &text);

    int m_index;
    MessageLog &m_log;
    QPlainTextEdit *m_history;
    MessageBox *m_input;
};

} // namespace ql::chatsim
