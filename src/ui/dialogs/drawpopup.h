#pragma once
// The new-draw popup "实时开奖": the newest draw in a small window at the bottom right of the
// screen, closing itself after six seconds. It never takes the keyboard focus: the user may be
// typing in the main window when a draw comes in.

#include "dialogs/drawpopup.h"

#include <QWidget>

class QLabel;
class QTimer;

namespace ql::ui {

class DrawPopup : public QWidget {
    Q_OBJECT
public:
    explicit DrawPopup(QWidget *parent = nullptr);

    // Shows the draw and starts the countdown; when open already, the newer draw and a new
    // countdown replace the old ones.
    void open(const QString &issue, const QString &result);

public slots:
    // One second has passed (the timer 时钟1; tests call it directly).
    void tick();

private:
    QLabel *m_issue = nullptr;
    QLabel *m_result = nullptr;
    QLabel *m_countdown = nullptr;
    QTimer *m_timer = nullptr;
    engine::dialogs::PopupCountdown m_counter;
};

} // namespace ql::ui
