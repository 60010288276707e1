#include "platform/chat/x11chatwindows.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>

namespace ql::platform {
namespace {

// A window manager grants the focus a little after it was asked for; without one it is there
// at once.
constexpr int kFocusCheckMs = 50;
constexpr int kFocusChecks = 20;
// How long a key stays down, as a typist's would.
constexpr int kKeyDownMs = 20;
// The target fetches the pasted text from us meanwhile.
constexpr int kPasteMs = 400;
// Before the clipboard goes back: a slow target may still be reading it.
constexpr int kSettleMs = 400;

} // namespace

X11ChatWindows::X11ChatWindows() = default;

X11ChatWindows::~X11ChatWindows()
{
    // Closing mid-send: no key stays held on the desktop, and the clipboard's text goes back.
    if (m_send) {
        if (m_send->keysDown)
            m_desktop.releaseKeys(m_send->keysDown);
        restoreClipboard();
    }
}

std::vector<ChatWindow> X11ChatWindows::list(const engine::chat::ChatFilter &filter)
{
    std::vector<ChatWindow> out;
    for (const auto &w : m_desktop.topLevelWindows())
        if (engine::chat::isChatWindow(w, filter))
            out.push_back({QString::fromStdString(w.title), w.handle});
    return out;
}

void X11ChatWindows::send(
    const QString &title, const QString &text, const engine::chat::ChatFilter &filter, SendDone done)
{
    m_send = Send {};
    m_send->text = text;
    m_send->done = std::move(done);
    if (!m_inRun) {
        m_inRun = true;
        m_focusBefore = m_desktop.focusedWindow();
        m_lastTarget = 0;
    }
    const auto target = engine::chat::findChatWindow(m_desktop.topLevelWindows(), filter, title.toStdString());
    if (!target || !m_desktop.activate(*target)) {
        QTimer::singleShot(0, this, &X11ChatWindows::finish);
        return;
    }
    m_send->window = *target;
    m_lastTarget = *target;
    QTimer::singleShot(kFocusCheckMs, this, &X11ChatWindows::waitForFocus);
}

void X11ChatWindows::waitForFocus()
{
    if (m_desktop.hasFocus(m_send->window)) {
        paste();
        return;
    }
    if (++m_send->focusChecks >= kFocusChecks) {
        finish();
        return;
    }
    QTimer::singleShot(kFocusCheckMs, this, &X11ChatWindows::waitForFocus);
}

void X11ChatWindows::paste()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    const QMimeData *before = clipboard->mimeData();
    if (before && before->hasText())
        m_send->savedText = clipboard->text();
    clipboard->setText(m_send->text);
    m_send->clipboardTaken = true;
    if (!m_desktop.pressKeys("ctrl+v")) {
        finish();
        return;
    }
    m_send->keysDown = "ctrl+v";
    QTimer::singleShot(kKeyDownMs, this, &X11ChatWindows::releaseKeys);
    QTimer::singleShot(kKeyDownMs + kPasteMs, this, &X11ChatWindows::pressEnter);
}

void X11ChatWindows::pressEnter()
{
    // The user may have clicked elsewhere meanwhile: the text then stays in the chat's box.
    if (!m_desktop.hasFocus(m_send->window) || !m_desktop.pressKeys("Return")) {
        finish();
        return;
    }
    m_send->keysDown = "Return";
    m_send->delivered = true;
    QTimer::singleShot(kKeyDownMs, this, &X11ChatWindows::releaseKeys);
    QTimer::singleShot(kKeyDownMs + kSettleMs, this, &X11ChatWindows::finish);
}

void X11ChatWindows::releaseKeys()
{
    if (m_send && m_send->keysDown) {
        m_desktop.releaseKeys(m_send->keysDown);
        m_send->keysDown = nullptr;
    }
}

void X11ChatWindows::finish()
{
    releaseKeys();
    restoreClipboard();
    SendDone done = std::move(m_send->done);
    const bool delivered = m_send->delivered;
    m_send.reset();
    if (done)
        done(delivered);
}

void X11ChatWindows::sendsEnded()
{
    if (!m_inRun)
        return;
    m_inRun = false;
    if (m_focusBefore != 0 && m_lastTarget != 0 && m_focusBefore != m_lastTarget && m_desktop.hasFocus(m_lastTarget))
        m_desktop.giveFocusTo(m_focusBefore);
    m_focusBefore = 0;
    m_lastTarget = 0;
}

void X11ChatWindows::restoreClipboard()
{
    if (!m_send || !m_send->clipboardTaken)
        return;
    m_send->clipboardTaken = false;
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Someone copied something meanwhile: that is the clipboard now.
    if (!clipboard->ownsClipboard())
        return;
    if (m_send->savedText)
        clipboard->setText(*m_send->savedText);
    else
        clipboard->clear();
}

} // namespace ql::platform
