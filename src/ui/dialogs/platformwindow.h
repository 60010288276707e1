#pragma once
// The betting-platform window "购彩平台，有问题请与平台客服联系": the platform's home and
// registration pages, whose addresses (and a notice) come from the gateway's 平台 record each
// time the window opens. A record of fewer than four parts leaves the window empty.

#include "online/gatewayclients.h"

#include <QWidget>

#include <atomic>
#include <memory>

class QLineEdit;
class QProgressBar;
class QPushButton;
class QThreadPool;

namespace ql::ui {

class BrowserBox;
class RightClickFilter;

class PlatformWindow : public QWidget {
    Q_OBJECT
public:
    PlatformWindow(const online::GatewayClients &gateway, QThreadPool *pool, QWidget *parent = nullptr);
    // A read still running is cut short and dropped.
    ~PlatformWindow() override;

    // Shows the window and reads the record anew; the page follows when it is in.
    void open();

    BrowserBox *browser() const { return m_box; }

signals:
    // The record has been read (whatever it held); for tests and the curious.
    void recordRead();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layOut();

    const online::GatewayClients &m_gateway;
    QThreadPool *m_pool;
    // Raised when the window goes; the work under way holds a share, as it reads it after.
    std::shared_ptr<std::atomic<bool>> m_closing;
    BrowserBox *m_box = nullptr;
    RightClickFilter *m_rightClicks = nullptr;
    QPushButton *m_home = nullptr;
    QPushButton *m_register = nullptr;
    QPushButton *m_back = nullptr;
    QProgressBar *m_progress = nullptr;
    QLineEdit *m_notice = nullptr;
    QString m_homeAddress;
    QString m_registrationAddress;
};

} // namespace ql::ui
