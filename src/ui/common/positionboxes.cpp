/*
 * Lays out one check box per engine position name in a single row and converts their ticks to an
 * engine Positions value and back. Each box reports a user click through boxClicked with its own
 * index. setPositions and setBoxesEnabled change the boxes without emitting that signal, because
 * QCheckBox::clicked fires only on user action or click(), not on setChecked.
 */
#include "ui/common/positionboxes.h"

#include "ui/common/qtext.h"
#include "ui/common/widgets.h"

#include <QCheckBox>
#include <QHBoxLayout>

namespace ql::ui {

PositionBoxes::PositionBoxes(const QString &nameSuffix, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        const QString name = fromGbk(engine::plans::positionNames()[i]);
        m_boxes[i] = named(new QCheckBox(name), QStringLiteral("选择框") + name + nameSuffix);
        layout->addWidget(m_boxes[i]);
        connect(m_boxes[i], &QCheckBox::clicked, this, [this, i] { emit boxClicked(static_cast<int>(i)); });
    }
}

engine::plans::Positions PositionBoxes::positions() const
{
    engine::plans::Positions p {};
    for (std::size_t i = 0; i < m_boxes.size(); ++i)
        p[i] = m_boxes[i]->isChecked();
    return p;
}

void PositionBoxes::setPositions(const engine::plans::Positions &ticked)
{
    for (std::size_t i = 0; i < m_boxes.size(); ++i)
        m_boxes[i]->setChecked(ticked[i]);
}

void PositionBoxes::setBoxesEnabled(bool enabled)
{
    for (auto *box : m_boxes)
        box->setEnabled(enabled);
}

} // namespace ql::ui
