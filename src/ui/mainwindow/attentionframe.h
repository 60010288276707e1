#pragma once
// The frame 外形框12 behind the start-plan button: it flickers in a random colour with every
// tick of the countdown, to draw the eye to the button.

#include <QFrame>

#include <random>

namespace ql::ui {

class AttentionFrame : public QFrame {
    Q_OBJECT
public:
    explicit AttentionFrame(QWidget *parent = nullptr);

    void flicker();

private:
    std::mt19937 m_colours;
};

} // namespace ql::ui
