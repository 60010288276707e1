/*
 * Shows a fetched page as rich text. navigate() bumps a generation counter and runs the HTTP fetch
 * on the pool, with a shared closing flag as its cancel. The result is applied only if no newer
 * navigation started in the meantime.
 */
#include "ui/mainwindow/livedrawview.h"

#include "ui/common/qtext.h"
#include "ui/common/workers.h"

#include "net/httpclient.h"

namespace ql::ui {

namespace {

constexpr std::chrono::seconds kPageTimeout {15};

} // namespace

LiveDrawView::LiveDrawView(QThreadPool *pool, QWidget *parent)
    : QTextBrowser(parent)
    , m_pool(pool)
    , m_closing(std::make_shared<std::atomic<bool>>(false))
{
    setOpenLinks(false);
    setFrameShape(QFrame::StyledPanel);
}

LiveDrawView::~LiveDrawView()
{
    m_closing->store(true);
}

void LiveDrawView::navigate(const QString &url)
{
    // Each call takes a fresh number; the reply below compares it against the current one to drop
    // stale pages.
    const int generation = ++m_generation;
    // The lambda holds its own shared_ptr to the flag, so the atomic stays alive even if the view
    // is destroyed mid-fetch.
    auto work = [url = url.toStdString(), closing = m_closing] {
        net::HttpRequest request;
        request.url = url;
        request.timeout = kPageTimeout;
        request.cancel = closing.get();
        net::HttpResponse response = net::httpRequest(request);
        // A failed request yields an empty string, which blanks the view rather than keeping the
        // old page.
        return response.success() ? fromGbk(response.body) : QString();
    };
    runBlocking(
        m_pool, this, std::move(work),
        [this, generation](const QString &page) {
            if (generation == m_generation)
                setHtml(page);
        },
        [](const QString &what) { qWarning("live-draw page failed: %s", qPrintable(what)); });
}

} // namespace ql::ui
