#pragma once
// The modal start window: shows the start sequence's status, then lets the user enter the
// main window (进入计划系统) or leave (退出程序, or the title bar).

#include <QDialog>

class QLabel;
class QPushButton;

namespace ql::ui {

class StartSequence;

class StartWindow : public QDialog {
    Q_OBJECT
public:
    // The window runs `sequence` from the moment it is shown; it does not own it.
    StartWindow(StartSequence &sequence, QWidget *parent = nullptr);

    bool entered() const { return m_entered; }

    // Stage 10 of the sequence: both buttons become usable.
    void enableButtons();
    // A newer version was found: only leaving stays possible.
    void enableExitOnly();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    StartSequence &m_sequence;
    QLabel *m_status = nullptr;
    QPushButton *m_enter = nullptr;
    QPushButton *m_exit = nullptr;
    bool m_entered = false;
    bool m_started = false;
};

}  // namespace ql::ui
