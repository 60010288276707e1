// One trend chart repaint over the whole Chongqing history (5448 draws), as a slider drag
// causes it: each iteration moves the slider one step back (wrapping at the far end) and
// computes the chart's paint operations; with Qt, the canvas's painting of them into an image
// of the canvas's size follows, at device pixel ratio 1 and 2.

#include "analysis/trendchart.h"
#include "draws/drawtable.h"

#include "bundledhistory.h"

#include <benchmark/benchmark.h>

#include <stdexcept>

#ifdef QL_CHART_PAINT
#include "ui/charts/chartcanvas.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#endif

namespace {

using namespace ql::engine;

const draws::DrawTable &history()
{
    return ql::bench::bundledHistory();
}

// The slider's next position in a drag from the newest draws back to the oldest.
long long nextPosition(long long &position, long long h)
{
    position = position <= 0 ? h : position - 1;
    return position;
}

void chartOperations(benchmark::State &state)
{
    const draws::DrawTable &table = history();
    const auto type = analysis::chartTypeAt(static_cast<int>(state.range(0)));
    const auto h = static_cast<long long>(table.drawCount());
    long long position = h;
    for (auto _ : state) {
        analysis::TrendChart chart = analysis::drawTrendChart(table, type, h, nextPosition(position, h));
        benchmark::DoNotOptimize(chart.operations.data());
    }
    state.counters["draws"] = static_cast<double>(h);
}
BENCHMARK(chartOperations)->DenseRange(0, analysis::kChartTypeCount - 1)->Unit(benchmark::kMicrosecond);

#ifdef QL_CHART_PAINT
void chartRepaint(benchmark::State &state)
{
    const draws::DrawTable &table = history();
    const auto type = analysis::chartTypeAt(static_cast<int>(state.range(0)));
    const int ratio = static_cast<int>(state.range(1));
    const auto h = static_cast<long long>(table.drawCount());
    QImage image(analysis::kCanvasWidth * ratio, analysis::kCanvasHeight * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    const QFont font = ql::ui::ChartCanvas::chartFont();
    long long position = h;
    for (auto _ : state) {
        const analysis::TrendChart chart = analysis::drawTrendChart(table, type, h, nextPosition(position, h));
        const std::vector<QString> texts = ql::ui::ChartCanvas::textsOf(chart.operations);
        QPainter painter(&image);
        ql::ui::ChartCanvas::paintOperations(painter, chart.operations, texts, font);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["draws"] = static_cast<double>(h);
}
BENCHMARK(chartRepaint)
    ->ArgsProduct({benchmark::CreateDenseRange(0, analysis::kChartTypeCount - 1, 1), {1, 2}})
    ->ArgNames({"type", "ratio"})
    ->Unit(benchmark::kMicrosecond);
#endif

} // namespace

int main(int argc, char **argv)
{
#ifdef QL_CHART_PAINT
    // Text needs the font system; no window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
