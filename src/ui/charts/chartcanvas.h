#pragma once
// The canvas 画板1: paints the trend chart's operations as the engine listed them. It keeps the
// last list it was given, so the picture stays as it was until the chart is drawn again (a
// reload of the history alone does not redraw it). Hovering a point names its draw.

#include "analysis/trendchart.h"

#include <QFont>
#include <QString>
#include <QWidget>

#include <vector>

class QPainter;

namespace ql::ui {

class ChartCanvas : public QWidget {
    Q_OBJECT
public:
    explicit ChartCanvas(QWidget *parent = nullptr);

    void setChart(engine::analysis::TrendChart chart);
    // What the canvas was last asked to paint.
    const engine::analysis::TrendChart &chart() const { return m_chart; }

    // The operations onto any painter whose device is the canvas's size; `texts` are the
    // operations' texts in order, already converted.
    static void paintOperations(QPainter &painter, const std::vector<engine::analysis::PaintOp> &operations,
        const std::vector<QString> &texts, const QFont &font);
    static QFont chartFont();
    static std::vector<QString> textsOf(const std::vector<engine::analysis::PaintOp> &operations);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    // The tool tip of the point nearest `pos`, empty when none is close enough.
    QString toolTipAt(QPoint pos) const;

    engine::analysis::TrendChart m_chart;
    std::vector<QString> m_texts;
    QFont m_font;
};

} // namespace ql::ui
