#include "ui/mainwindow/livedrawview.h"

#include "ui/common/qtext.h"

#include "net/httpclient.h"

#include <QApplication>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace ql::ui {

LiveDrawView::LiveDrawView(QWidget *parent) : QTextBrowser(parent), m_fetches(std::make_shared<Fetches>())
{
    setOpenLinks(false);
    setFrameShape(QFrame::StyledPanel);
}

LiveDrawView::~LiveDrawView()
{
    // A fetch still running is cut short and drops its page.
    m_fetches->closing.store(true);
    m_fetches->generation.fetch_add(1);
}

void LiveDrawView::navigate(const QString &url)
{
    m_address = url;
    const int generation = m_fetches->generation.fetch_add(1) + 1;
    auto counter = m_fetches;
    QPointer<LiveDrawView> self(this);
    const std::string u = url.toStdString();
    (void)QtConcurrent::run([u, generation, counter, self] {
        net::HttpRequest request;
        request.url = u;
        request.timeout = std::chrono::seconds(15);
        request.cancel = &counter->closing;
        net::HttpResponse response = net::httpRequest(request);
        if (counter->generation.load() != generation)
            return;
        const QString page = response.success() ? fromGbk(response.body) : QString();
        QMetaObject::invokeMethod(qApp, [self, page, generation, counter] {
            if (self && counter->generation.load() == generation)
                self->setHtml(page);
        }, Qt::QueuedConnection);
    });
}

}  // namespace ql::ui
