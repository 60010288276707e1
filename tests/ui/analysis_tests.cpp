// The analysis pages in the window: the trend chart with its types and slider, the hot/cold
// statistics and the number shrink into 直选编辑框.

#include "windowtest.h"

#include "ui/mainwindow/tabs.h"

#include "analysis/hotcold.h"
#include "analysis/shrink.h"
#include "analysis/trendchart.h"
#include "ui/charts/chartcanvas.h"
#include "ui/common/qtext.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>

using namespace ql::ui;
namespace analysis = ql::engine::analysis;

class AnalysisTests : public WindowTest {
    Q_OBJECT

    ChartCanvas *canvas() const { return find<ChartCanvas>(QStringLiteral("画板1")); }
    QSlider *slider() const { return find<QSlider>(QStringLiteral("滑块条1")); }
    QComboBox *types() const { return find<QComboBox>(QStringLiteral("走势类组合框")); }
    QLabel *label(const QString &name) const { return find<QLabel>(name); }
    void click(const QString &name) { QTest::mouseClick(find<QAbstractButton>(name), Qt::LeftButton); }
    bool paints(analysis::ChartType type, int position) const
    {
        return canvas()->chart().operations
            == analysis::drawTrendChart(session->draws(), type, slider()->maximum(), position).operations;
    }

private slots:
    void init() { enterWithHistory(); }
    void cleanup() { closeWindow(); }

    void eachChartTypeFollowsTheSlider()
    {
        find<QTabWidget>(QStringLiteral("高级选择夹1"))->setCurrentIndex(ChartsTab);
        QCOMPARE(canvas()->size(), QSize(344, 328));
        QCOMPARE(slider()->width(), 344);
        QStringList captions;
        for (int i = 0; i < types()->count(); ++i)
            captions << types()->itemText(i);
        QCOMPARE(captions,
            QStringList(
                {QStringLiteral("个位55期走势图"), QStringLiteral("后二110期走势图"), QStringLiteral("后三110期走势图"),
                    QStringLiteral("后四110期走势图"), QStringLiteral("五星110期走势图")}));
        QCOMPARE(types()->currentIndex(), 0);

        const auto &table = session->draws();
        for (int type = 1; type <= 4; ++type) {
            slider()->setValue(slider()->minimum());
            QTest::keyClick(types(), Qt::Key_Down); // a pick by the user, as from the list
            QCOMPARE(types()->currentIndex(), type);
            // A choice shows the newest draws whatever the slider showed before.
            QCOMPARE(slider()->maximum(), 361);
            QCOMPARE(slider()->value(), 361);
            const auto chosen = analysis::chartTypeAt(type);
            QVERIFY(paints(chosen, 361));
            QCOMPARE(canvas()->chart().points.back().issue, table.issueAt(0));

            slider()->setValue(200);
            QVERIFY(paints(chosen, 200));
            QCOMPARE(canvas()->chart().points.back().issue, table.issueAt(161));
        }
        // Back to 个位; at the far left the oldest point is the oldest draw: the slider goes no
        // further, so every point counted is a draw of the history.
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(types(), Qt::Key_Up);
        QCOMPARE(types()->currentIndex(), 0);
        QVERIFY(paints(analysis::ChartType::Units, 361));
        saveScreenshot(find<QWidget>(QStringLiteral("图表走势页")), QStringLiteral("chart-units"));
        slider()->setValue(0);
        QCOMPARE(slider()->value(), 56);
        QVERIFY(paints(analysis::ChartType::Units, 56));
        QCOMPARE(canvas()->chart().points.front().issue, table.issueAt(360));
        QCOMPARE(canvas()->chart().big + canvas()->chart().small, 55);
    }

    // 当前可统计记录 shows the table as it is whenever the page comes into view, also after a
    // reload that brought no draws.
    void theAvailableCountFollowsTheTabBeingSelected()
    {
        auto *upperTabs = find<QTabWidget>(QStringLiteral("选择夹2"));
        upperTabs->setCurrentIndex(ShrinkTab);
        QCOMPARE(label(QStringLiteral("可过滤数标签"))->text(), QStringLiteral("361"));
        upperTabs->setCurrentIndex(PositionPlansTab);
        session->draws().replaceDraws({});
        upperTabs->setCurrentIndex(ShrinkTab);
        QCOMPARE(label(QStringLiteral("可过滤数标签"))->text(), QStringLiteral("0"));
    }

    void hoveringAPointNamesItsDraw()
    {
        find<QTabWidget>(QStringLiteral("高级选择夹1"))->setCurrentIndex(ChartsTab);
        QTest::keyClick(types(), Qt::Key_Down);
        const analysis::ChartPoint point = canvas()->chart().points[50];
        const QPoint near(point.x + 2, point.y - 1);
        QHelpEvent help(QEvent::ToolTip, near, canvas()->mapToGlobal(near));
        QApplication::sendEvent(canvas(), &help);
        QCOMPARE(QToolTip::text(), fromGbk(point.issue) + QStringLiteral("期  ") + fromGbk(point.value));
        QToolTip::hideText();
    }

    void digitBoxesAndBothButtons()
    {
        find<QTabWidget>(QStringLiteral("选择夹2"))->setCurrentIndex(ShrinkTab);
        const auto &table = session->draws();
        QVERIFY(!label(QStringLiteral("标签A"))->isVisible());
        QCOMPARE(find<QComboBox>(QStringLiteral("过滤数组合框"))->currentText(), QStringLiteral("50"));

        // 百位 "1" ticked and unticked: the digit comes back at the end.
        click(QStringLiteral("选择框42"));
        QCOMPARE(label(QStringLiteral("标签A"))->text(), QStringLiteral("234567890"));
        click(QStringLiteral("选择框42"));
        QCOMPARE(label(QStringLiteral("标签A"))->text(), QStringLiteral("2345678901"));
        // Every 十位 digit struck out: nothing is left.
        for (int box = 32; box >= 23; --box)
            click(QStringLiteral("选择框%1").arg(box));
        QCOMPARE(label(QStringLiteral("标签B"))->text(), QString());
        find<QTabWidget>(QStringLiteral("选择夹3"))->setCurrentIndex(ResultsTab);
        auto *box = find<QPlainTextEdit>(QStringLiteral("直选编辑框"));
        // Before the shrink has run, the empty box says where its numbers come from.
        QVERIFY(box->toPlainText().isEmpty());
        QVERIFY(box->placeholderText().contains(QStringLiteral("号码缩水")));
        QVERIFY(box->placeholderText().contains(QStringLiteral("生成号码")));
        click(QStringLiteral("直选生成号码"));
        QCOMPARE(find<QTabWidget>(QStringLiteral("选择夹3"))->currentIndex(), DirectTab);
        QCOMPARE(box->toPlainText(), QStringLiteral("\n\n总过滤期数：50，当前过滤后号码数：0"));
        // The count stands above the list as well as at its end.
        QCOMPARE(
            label(QStringLiteral("直选号码数标签"))->text(), QStringLiteral("总过滤期数：50，当前过滤后号码数：0"));

        // 后二 over 20 draws with 十位 "1" back and 个位 "0" struck; every 百位 box ticked.
        click(QStringLiteral("选择框32"));
        click(QStringLiteral("选择框3"));
        for (int b = 42; b >= 33; --b)
            click(QStringLiteral("选择框%1").arg(b));
        click(QStringLiteral("缩水后二单选框"));
        find<QComboBox>(QStringLiteral("过滤数组合框"))->setEditText(QStringLiteral("20期"));
        click(QStringLiteral("直选生成号码"));
        analysis::AllowedDigits allowed {"", "1", "123456789"};
        QString expected = fromGbk(analysis::shrinkNumbers(table, analysis::ShrinkMode::LastTwo, allowed, 20).text);
        QCOMPARE(box->toPlainText(), QString(expected).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        QVERIFY(box->toPlainText().startsWith(QStringLiteral("1")));
        click(QStringLiteral("复制直选号码按钮"));
        QCOMPARE(QApplication::clipboard()->text(), expected);
        saveScreenshot(window.get(), QStringLiteral("shrink"));

        // Statistics over "100期", then "不过滤".
        auto *recent = find<QComboBox>(QStringLiteral("过滤数组合框"));
        recent->setCurrentIndex(3);
        label(QStringLiteral("可过滤数标签"))->setText(QString());
        click(QStringLiteral("刷新冷热统计结果按钮"));
        QCOMPARE(label(QStringLiteral("可过滤数标签"))->text(), QStringLiteral("361"));
        auto *list = find<QTreeWidget>(QStringLiteral("出号次数列表框"));
        QCOMPARE(list->topLevelItemCount(), 10);
        QCOMPARE(list->headerItem()->text(3), QStringLiteral("百"));
        const analysis::DigitCounts counts = analysis::hotColdCounts(table, 100);
        for (int d = 0; d < 10; ++d) {
            QCOMPARE(list->topLevelItem(d)->text(0), QString::number(d));
            for (int p = 0; p < 5; ++p)
                QCOMPARE(list->topLevelItem(d)->text(p + 1),
                    QString::number(counts[static_cast<std::size_t>(d)][static_cast<std::size_t>(p)]));
        }
        recent->setCurrentIndex(0);
        click(QStringLiteral("刷新冷热统计结果按钮"));
        for (int d = 0; d < 10; ++d)
            for (int p = 1; p <= 5; ++p)
                QCOMPARE(list->topLevelItem(d)->text(p), QStringLiteral("0"));
    }
};

QTEST_MAIN(AnalysisTests)
#include "analysis_tests.moc"
