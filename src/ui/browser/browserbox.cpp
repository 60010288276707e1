#include "ui/browser/browserbox.h"

#include "ui/browser/browserprofile.h"
#include "ui/common/weblinks.h"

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
    m_view->setPage(new BoxPage(m_view));
    layout()->addWidget(m_view);
    connect(m_view, &QWebEngineView::loadProgress, this, &BrowserBox::progressChanged);
    connect(m_view, &QWebEngineView::loadFinished, this, &BrowserBox::downloadFinished);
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
