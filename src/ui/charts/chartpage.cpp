/*
 * Keeps a reference to the DrawTable, which has to outlive the page. The chart is drawn from only
 * three things: the combo's current type, and the slider's maximum and value, all passed to
 * drawTrendChart. showNewest sets the slider range from sliderMinimum up to the draw count, puts
 * the thumb at the top and redraws once. Moving the slider redraws with its new value.
 */
#include "ui/charts/chartpage.h"

#include "ui/charts/chartcanvas.h"
#include "ui/common/qtext.h"
#include "ui/common/widgets.h"

#include "analysis/trendchart.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace ql::ui {

namespace analysis = engine::analysis;

ChartPage::ChartPage(const engine::draws::DrawTable &draws, QWidget *parent)
    : QWidget(parent)
    , m_draws(draws)
{
    setObjectName(QStringLiteral("图表走势页"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    m_canvas = new ChartCanvas;
    layout->addWidget(m_canvas, 0, Qt::AlignHCenter);
    m_slider = named(new QSlider(Qt::Horizontal), QStringLiteral("滑块条1"));
    m_slider->setFixedWidth(analysis::kCanvasWidth);
    // An empty range until showNewest first runs.
    m_slider->setRange(0, 0);
    layout->addWidget(m_slider, 0, Qt::AlignHCenter);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("选择查看图表类型：")));
    m_types = named(new QComboBox, QStringLiteral("走势类组合框"));
    for (int i = 0; i < analysis::kChartTypeCount; ++i) {
        const analysis::ChartType type = analysis::chartTypeAt(i);
        m_types->addItem(fromGbk(analysis::chartCaption(type)), QVariant::fromValue(type));
    }
    // Setting the index in code emits no activated signal, so nothing is drawn while the page is
    // built.
    m_types->setCurrentIndex(0);
    row->addWidget(m_types, 1);
    layout->addLayout(row);
    layout->addStretch(1);

    // A pick of the type shown already also brings the chart back to the newest draws.
    connect(m_types, &QComboBox::activated, this, &ChartPage::showNewest);
    connect(m_slider, &QSlider::valueChanged, this, &ChartPage::redraw);
}

void ChartPage::showNewest()
{
    // The slider works in int, so a larger draw count is clamped: 3,000,000,000 draws become
    // 2,147,483,647.
    const int h = static_cast<int>(std::min<std::size_t>(m_draws.drawCount(), INT_MAX));
    {
        // setRange and setValue can each emit valueChanged. Blocked here, they cannot redraw with
        // half-set values; the one redraw after the block sees both.
        const QSignalBlocker quiet(m_slider);
        const auto lowest = analysis::sliderMinimum(shownType(), h);
        m_slider->setRange(static_cast<int>(lowest), h);
        m_slider->setValue(h);
    }
    redraw();
}

void ChartPage::redraw()
{
    m_canvas->setChart(analysis::drawTrendChart(m_draws, shownType(), m_slider->maximum(), m_slider->value()));
}

analysis::ChartType ChartPage::shownType() const
{
    return m_types->currentData().value<analysis::ChartType>();
}

} // namespace ql::ui
