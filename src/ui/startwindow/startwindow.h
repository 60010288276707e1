#pragma once
// The start window: shows the start sequence's status, then lets the user enter the main
// window (进入计划系统) or leave (退出程序, or the title bar). It blocks the other windows while
// it is up, without an event loop of its own.

#include <QDialog>
#include <QStringList>

#include <array>

class QLabel;
class QPushButton;

namespace ql::ui {

class BrowserBox;
class RightClickFilter;
class StartSequence;

class StartWindow : public QDialog {
    Q_OBJECT
public:
    // The window runs `sequence` from the moment it is shown; it does not own it.
    explicit StartWindow(StartSequence &sequence, QWidget *parent = nullptr);

    // Both buttons become usable (the sequence is through).
    void enableButtons();
    // A newer version exists: the status says which, and only 退出程序 can be used.
    void showOutdated(const QString &status);
    // The maker's web site, the target of 超级链接框1.
    void setSiteAddress(const QString &address);
    QString siteAddress() const { return m_siteAddress; }
    // The page addresses of the AD record in order: items 1 to 3 go to 超文本浏览框1 to 3; a
    // fourth (the main window's) is not for this window. A missing or empty item leaves its
    // box empty.
    void setPageAddresses(const QStringList &addresses);
    // A stage failed: its reason stays behind the status (tool tip and click), whatever the
    // status says later, while the status keeps its fixed text.
    void addReason(const QString &reason);

signals:
    // The window has closed; `entered` when by 进入计划系统.
    void closed(bool entered);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    static constexpr int kPageCount = 3;

    void showDetails();

    StartSequence &m_sequence;
    std::array<BrowserBox *, kPageCount> m_boxes {};
    RightClickFilter *m_rightClicks = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_enter = nullptr;
    QPushButton *m_exit = nullptr;
    QLabel *m_siteLink = nullptr;
    QString m_siteAddress;
    QString m_detail; // what the current status waits for
    QStringList m_reasons; // why stages before failed
    bool m_started = false;
};

} // namespace ql::ui
