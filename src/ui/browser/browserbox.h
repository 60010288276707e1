#pragma once
// A browser box: a web page in a frame, as the maker's pages, the live-draw page and the
// platform's pages are shown. The web view (and with it the browser's processes and memory)
// comes into being on the first address; until then the box is an empty frame.
//
// Only http and https addresses are loaded; an empty address clears the page. Links a page
// opens in a new window go to the system's web browser. Load errors show the engine's own
// error page.

#include <QFrame>
#include <QUrl>

class QWebEngineView;

namespace ql::ui {

class BrowserBox : public QFrame {
    Q_OBJECT
public:
    explicit BrowserBox(QWidget *parent = nullptr);

    // The address last asked for (empty before the first).
    QString address() const { return m_address; }
    // The view, once there is one: the render widgets live under it.
    QWebEngineView *view() const { return m_view; }
    // Boxes whose pages a user follows links in go back a page on Alt+Left (the desktop's
    // "back" keys) and on the mouse's back button; their right-click menu may stay guarded.
    void allowBack() { m_backAllowed = true; }

public slots:
    void navigate(const QString &address);
    // Loads the page shown again (nothing before the first address).
    void reload();

signals:
    // Loading progress, 0 to 100.
    void progressChanged(int percent);
    // A page (or its error page) has finished loading.
    void downloadFinished(bool ok);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void makeView();

    QWebEngineView *m_view = nullptr;
    bool m_backAllowed = false;
    QString m_address;
};

} // namespace ql::ui
