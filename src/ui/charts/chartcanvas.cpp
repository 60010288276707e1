/*
 * Paints a TrendChart, an ordered list of PaintOps, on a widget of fixed size and shows a tool tip
 * for the chart point nearest the pointer. setChart stores the chart, converts each Text op's GBK
 * text to a QString once and schedules a repaint. paintEvent then replays the operations, pairing
 * the nth Text op with the nth converted string. paintOperations is static, so the same replay can
 * target any painter whose device has the canvas's size.
 */
#include "ui/charts/chartcanvas.h"

#include "ui/common/qtext.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace ql::ui {

namespace analysis = engine::analysis;

namespace {

const QColor kBackground(0, 0, 0);
// How near the pointer must be to a point for its tool tip, in pixels.
constexpr int kHoverReach = 6;

QColor colourOf(analysis::Rgb c)
{
    return QColor(c.red, c.green, c.blue);
}

} // namespace

ChartCanvas::ChartCanvas(QWidget *parent)
    : QWidget(parent)
    , m_font(chartFont())
{
    setObjectName(QStringLiteral("画板1"));
    setFixedSize(analysis::kCanvasWidth, analysis::kCanvasHeight);
    // Qt does not erase the background before paintEvent, so whatever is painted has to cover the
    // widget; an empty chart is filled black below.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QFont ChartCanvas::chartFont()
{
    QFont font;
    // Sized in pixels, the same unit as the operations' coordinates.
    font.setPixelSize(11);
    return font;
}

std::vector<QString> ChartCanvas::textsOf(const std::vector<analysis::PaintOp> &operations)
{
    std::vector<QString> texts;
    for (const analysis::PaintOp &op : operations)
        if (op.kind == analysis::PaintOp::Kind::Text)
            texts.push_back(fromGbk(op.text));
    return texts;
}

void ChartCanvas::setChart(analysis::TrendChart chart)
{
    m_chart = std::move(chart);
    m_texts = textsOf(m_chart.operations);
    update();
}

void ChartCanvas::paintOperations(QPainter &painter, const std::vector<analysis::PaintOp> &operations,
    const std::vector<QString> &texts, const QFont &font)
{
    painter.setFont(font);
    // Read once and used to turn each top-left y into a baseline: with an ascent of 9, a text at y
    // = 20 gets its baseline at 29.
    const int ascent = painter.fontMetrics().ascent();
    const QRect whole(0, 0, analysis::kCanvasWidth, analysis::kCanvasHeight);
    // Counts Text ops and advances even when texts runs short, so ops and strings stay paired by
    // order; a Text op past the end of texts draws nothing.
    std::size_t text = 0;
    for (const analysis::PaintOp &op : operations) {
        switch (op.kind) {
        case analysis::PaintOp::Kind::Clear:
            painter.fillRect(whole, kBackground);
            break;
        case analysis::PaintOp::Kind::Line:
            painter.setPen(QPen(colourOf(op.colour), 1));
            painter.drawLine(op.x1, op.y1, op.x2, op.y2);
            break;
        case analysis::PaintOp::Kind::Text:
            // The operations place a text by its top-left corner, the painter by its baseline.
            painter.setPen(colourOf(op.colour));
            if (text < texts.size())
                painter.drawText(QPoint(op.x1, op.y1 + ascent), texts[text]);
            ++text;
            break;
        }
    }
}

void ChartCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_chart.operations.empty()) {
        painter.fillRect(rect(), kBackground);
        return;
    }
    paintOperations(painter, m_chart.operations, m_texts, m_font);
}

bool ChartCanvas::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto *help = static_cast<QHelpEvent *>(event);
    const QString tip = toolTipAt(help->pos());
    // With no point near, any tip on screen is hidden and the event is marked ignored.
    if (tip.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(help->globalPos(), tip, this);
    }
    return true;
}

QString ChartCanvas::toolTipAt(QPoint pos) const
{
    const analysis::ChartPoint *nearest = nullptr;
    // Starts just past the reach, so only points within a squared distance of 36 qualify. For
    // example, a pointer at (10,10) and a point at (14,13) give 16 + 9 = 25, so the tip shows. The
    // strict test makes the first point listed win a tie.
    int best = kHoverReach * kHoverReach + 1;
    for (const analysis::ChartPoint &p : m_chart.points) {
        const int dx = p.x - pos.x();
        const int dy = p.y - pos.y();
        const int d = dx * dx + dy * dy;
        if (d < best) {
            best = d;
            nearest = &p;
        }
    }
    // A point with an empty issue gives no tip.
    if (!nearest || nearest->issue.empty())
        return {};
    // The tip is the issue, the character 期 and two spaces, then the value.
    return fromGbk(nearest->issue) + QStringLiteral("期  ") + fromGbk(nearest->value);
}

} // namespace ql::ui
