#pragma once
// The five position check boxes 万千百十个 of a panel (选择框万 … on the plan panel, 选择框万1 …
// on the search panel).

#include "plans/plankind.h"

#include <QWidget>

#include <array>

class QCheckBox;

namespace ql::ui {

class PositionBoxes : public QWidget {
    Q_OBJECT
public:
    // Box names are "选择框" + position name + `nameSuffix`.
    explicit PositionBoxes(const QString &nameSuffix, QWidget *parent = nullptr);

    engine::plans::Positions positions() const;
    void setPositions(const engine::plans::Positions &ticked);
    void setBoxesEnabled(bool enabled);

signals:
    // The user clicked box `index` (0 = 万).
    void boxClicked(int index);

private:
    std::array<QCheckBox *, 5> m_boxes {};
};

} // namespace ql::ui
