#pragma once
// The live-draw box: shows the live-draw page of the selected lottery. A plain rich-text view
// that fetches the page itself; the embedded browser replaces it with the browser features.

#include <QTextBrowser>

#include <atomic>
#include <memory>

class QThreadPool;

namespace ql::ui {

class LiveDrawView : public QTextBrowser {
    Q_OBJECT
public:
    explicit LiveDrawView(QThreadPool *pool, QWidget *parent = nullptr);
    // A fetch still running is cut short and drops its page.
    ~LiveDrawView() override;

    // Loads `url` on the pool; the page shows when it arrives. A newer navigation wins.
    void navigate(const QString &url);

private:
    QThreadPool *m_pool;
    int m_generation = 0;
    // Shared with the fetches in flight, which may outlive the view.
    std::shared_ptr<std::atomic<bool>> m_closing;
};

} // namespace ql::ui
