#include "ui/browser/browserbox.h"

#include "ui/browser/browserprofile.h"
#include "ui/common/weblinks.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace ql::ui {
namespace {

// Main-frame loads stay on the web; anything else (file:, custom schemes) is refused.
bool isLoadable(const QUrl &url)
{
    return isWebAddress(url) || url.scheme() == QLatin1String("about") || url.scheme() == QLatin1String("data");
}

// Stands in for a new window: it takes the first address the page gives it to the system's
// browser and goes away. The engine announces a new window's first address either as a
// navigation request or only as a change of address; whichever comes first counts.
class LinkCatcher : public QWebEnginePage {
public:
    explicit LinkCatcher(QObject *parent)
        : QWebEnginePage(sharedBrowserProfile(), parent)
    {
        connect(this, &QWebEnginePage::urlChanged, this, &LinkCatcher::take);
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
    {
        take(url);
        return false;
    }

private:
    void take(const QUrl &url)
    {
        if (m_done || url.isEmpty())
            return;
        m_done = true;
        openWebAddress(url);
        deleteLater();
    }

    bool m_done = false;
};

class BoxPage : public QWebEnginePage {
public:
    explicit BoxPage(QObject *parent)
        : QWebEnginePage(sharedBrowserProfile(), parent)
    {
    }

protected:
    QWebEnginePage *createWindow(WebWindowType) override { return new LinkCatcher(this); }

    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        return !isMainFrame || isLoadable(url);
    }
};

} // namespace

BrowserBox::BrowserBox(QWidget *parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void BrowserBox::makeView()
{
    m_view = new QWebEngineView(this);
    // Keys and mouse buttons reach the page's render widget, which the view makes (and may
    // make anew) as its child once it has a page: each is watched as it comes.
    m_view->installEventFilter(this);
    m_view->setPage(new BoxPage(m_view));
    layout()->addWidget(m_view);
    connect(m_view, &QWebEngineView::loadProgress, this, &BrowserBox::progressChanged);
    connect(m_view, &QWebEngineView::loadFinished, this, &BrowserBox::downloadFinished);
}

bool BrowserBox::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_view)
        return false;
    // A child is announced while it is still being made (no widget yet): it is watched as an
    // object, which is all that filtering needs.
    if (watched == m_view && event->type() == QEvent::ChildAdded) {
        static_cast<QChildEvent *>(event)->child()->installEventFilter(this);
        return false;
    }
    if (!m_backAllowed)
        return false;
    bool back = false;
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        // Alt+Left whatever the desktop's key scheme says, and its own "back" keys.
        auto *key = static_cast<QKeyEvent *>(event);
        back = (key->key() == Qt::Key_Left && key->modifiers() == Qt::AltModifier) || key->key() == Qt::Key_Back
            || key->matches(QKeySequence::Back);
        // The engine may act on the key as it is offered (and go back a second time): it is
        // taken here, and the press that follows goes back once.
        if (back && event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonPress)
        back = static_cast<QMouseEvent *>(event)->button() == Qt::BackButton;
    else if (event->type() == QEvent::MouseButtonRelease)
        return static_cast<QMouseEvent *>(event)->button() == Qt::BackButton;
    if (!back)
        return false;
    m_view->back();
    return true;
}

void BrowserBox::navigate(const QString &address)
{
    m_address = address;
    const QUrl url = QUrl::fromUserInput(address.trimmed());
    if (!isWebAddress(url)) {
        // Nothing to show (or nothing we show): a view that exists goes blank, none is made.
        if (m_view)
            m_view->setUrl(QUrl(QStringLiteral("about:blank")));
        return;
    }
    if (!m_view)
        makeView();
    m_view->setUrl(url);
}

void BrowserBox::reload()
{
    if (m_view)
        m_view->reload();
}

} // namespace ql::ui
