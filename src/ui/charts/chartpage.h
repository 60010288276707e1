#pragma once
// The page "图表走势" of 高级选择夹1: the canvas 画板1, the slider 滑块条1 that goes back in
// time, and 走势类组合框 with the five chart types. The chart is computed only when asked: on a
// type choice, a slider move and showNewest(); nothing else redraws it.

#include "analysis/trendchart.h"
#include "draws/drawtable.h"

#include <QWidget>

class QComboBox;
class QSlider;

namespace ql::ui {

class ChartCanvas;

class ChartPage : public QWidget {
    Q_OBJECT
public:
    explicit ChartPage(const engine::draws::DrawTable &draws, QWidget *parent = nullptr);

    // The slider over the whole history at its newest end, and the chosen chart drawn: what a
    // type choice does, and what the first import of the history and every new draw ask for.
    void showNewest();

private:
    void redraw();
    engine::analysis::ChartType shownType() const;

    const engine::draws::DrawTable &m_draws;
    ChartCanvas *m_canvas;
    QSlider *m_slider;
    QComboBox *m_types;
};

} // namespace ql::ui
