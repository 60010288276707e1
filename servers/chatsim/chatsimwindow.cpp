/*
 * The input box keeps its own copy of the message, so a pasted text reaches the log with its CR
 * and CRLF line ends intact while the box shows plain lines. Return with no modifier hands that
 * copy to the window, which shows it in the history and writes it through the shared log as one
 * escaped line.
 */
#include "chatsimwindow.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace ql::chatsim {

// The input box. It keeps the message exactly as it came in (a paste's CRLF line ends too),
// which the box itself shows as plain lines.
class MessageBox : public QPlainTextEdit {
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;

signals:
    void sent(const QString &message);

protected:
    // Qt 6.4 crashes pasting a clipboard that has no owner (no formats).
    void insertFromMimeData(const QMimeData *source) override
    {
        if (!source || source->formats().isEmpty())
            return;
        // Refresh the kept copy from the box first, so hand edits made since the last paste are
        // not lost.
        syncWithBox();
        m_message += source->text();
        QPlainTextEdit::insertFromMimeData(source);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        // Return with any modifier falls through to the editor's own handling.
        if (enter && event->modifiers() == Qt::NoModifier) {
            syncWithBox();
            // An empty box sends nothing, as in a real chat.
            if (!m_message.isEmpty())
                emit sent(m_message);
            m_message.clear();
            clear();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }

private:
    // Typing or editing by hand: the box's text is the message.
    void syncWithBox()
    {
        // The kept copy as the box would show it, e.g. "a\r\nb" becomes "a\nb". If the box
        // differs, the text was edited by hand and the box wins, dropping the CRs.
        QString asShown = m_message;
        asShown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        if (asShown != toPlainText())
            m_message = toPlainText();
    }

    QString m_message;
};

MessageLog::MessageLog(const QString &path)
    : m_file(path)
{
    // Appends to an existing log; failure to open is reported only through isOpen.
    m_file.open(QIODevice::WriteOnly | QIODevice::Append);
}

void MessageLog::write(int window, const QString &title, const QString &text)
{
    QString escaped;
    for (QChar c : text) {
        // Escaping the backslash too keeps records reversible: a literal backslash-n becomes
        // "\\n", never "\n".
        if (c == QLatin1Char('\\'))
            escaped += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\t'))
            escaped += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            escaped += QStringLiteral("\\r");
        else if (c == QLatin1Char('\n'))
            escaped += QStringLiteral("\\n");
        else
            escaped += c;
    }
    m_file.write((QString::number(window) + QLatin1Char('\t') + title + QLatin1Char('\t') + escaped + QLatin1Char('\n'))
                     .toUtf8());
    // Flushing each record lets a reader of the file see every message at once.
    m_file.flush();
}

ChatSimWindow::ChatSimWindow(int index, const QString &title, MessageLog &log, QWidget *owner)
    : QWidget(owner, owner ? Qt::Dialog : Qt::Window)
    , m_index(index)
    , m_log(log)
    , m_history(new QPlainTextEdit(this))
    , m_input(new MessageBox(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    setObjectName(QStringLiteral("chat%1").arg(index));
    resize(420, 320);
    auto *layout = new QVBoxLayout(this);
    m_history->setReadOnly(true);
    m_history->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_history, 3);
    layout->addWidget(m_input, 1);
    m_input->setFocus();
    connect(m_input, &MessageBox::sent, this, &ChatSimWindow::sendMessage);
}

void ChatSimWindow::sendMessage(const QString &text)
{
    // The history shows CRLF as one line end; the log gets the text unchanged.
    m_history->appendPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    m_log.write(m_index, windowTitle(), text);
}

} // namespace ql::chatsim

#include "chatsimwindow.moc"
