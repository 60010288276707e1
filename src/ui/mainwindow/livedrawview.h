#pragma once
// The live-draw box: shows the live-draw page of the selected lottery. A plain rich-text view
// that fetches the page itself; the embedded browser replaces it with the browser features.

#include <QTextBrowser>

#include <atomic>
#include <memory>

namespace ql::ui {

class LiveDrawView : public QTextBrowser {
    Q_OBJECT
public:
    explicit LiveDrawView(QWidget *parent = nullptr);
    ~LiveDrawView() override;

    // Loads `url` on a worker; the page shows when it arrives. A newer navigation wins.
    void navigate(const QString &url);
    QString address() const { return m_address; }

private:
    // Shared with the fetch in flight, which may outlive the view.
    struct Fetches {
        std::atomic<int> generation{0};
        std::atomic<bool> closing{false};
    };
    QString m_address;
    std::shared_ptr<Fetches> m_fetches;
};

}  // namespace ql::ui
