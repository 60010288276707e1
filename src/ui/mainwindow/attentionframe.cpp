#include "ui/mainwindow/attentionframe.h"

namespace ql::ui {

AttentionFrame::AttentionFrame(QWidget *parent)
    : QFrame(parent)
    , m_colours(std::random_device {}())
{
    setObjectName(QStringLiteral("外形框12"));
    setAutoFillBackground(true);
}

void AttentionFrame::flicker()
{
    // A product of two draws from 1 to 10000, read as a Windows colour value (red in the low
    // byte), as the colour was always picked.
    std::uniform_int_distribution<unsigned> pick(1, 10000);
    const unsigned value = pick(m_colours) * pick(m_colours);
    QPalette p = palette();
    p.setColor(QPalette::Window,
        QColor(static_cast<int>(value & 0xFFu), static_cast<int>((value >> 8) & 0xFFu),
            static_cast<int>((value >> 16) & 0xFFu)));
    setPalette(p);
}

} // namespace ql::ui
