// The search page wired to the formula search: kind and position rules, a search that lists
// rows while the window keeps running, sorting, refusals, and handing a row to its plan tab.

#include "windowtest.h"

#include "ui/mainwindow/tabs.h"

#include "ui/common/qtext.h"

#include "search/backtest.h"
#include "search/honest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include <algorithm>

using namespace ql::ui;

class SearchTests : public WindowTest {
    Q_OBJECT

    QComboBox *kind() const { return find<QComboBox>(QStringLiteral("找公式类组合框")); }
    QComboBox *position() const { return find<QComboBox>(QStringLiteral("找位置组合框")); }
    QComboBox *start() const { return find<QComboBox>(QStringLiteral("找公式期号组合框")); }
    QPushButton *toggle() const { return find<QPushButton>(QStringLiteral("开始搜索")); }
    QTreeView *list() const { return find<QTreeView>(QStringLiteral("搜索列表框")); }
    QLineEdit *edit(const QString &name) const { return find<QLineEdit>(name); }
    QString cell(int row, int column) const { return list()->model()->index(row, column).data().toString(); }
    QString boxes() const { return positionMask(QStringLiteral("1")); }
    void chooseKind(const QString &name)
    {
        kind()->setCurrentIndex(kind()->findText(name));
        emit kind()->activated(kind()->currentIndex());
    }
    void click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }
    void click(const QString &name) { click(find<QAbstractButton>(name)); }

private slots:
    void init()
    {
        enterWithHistory();
        if (!QTest::currentTestFailed())
            find<QTabWidget>(QStringLiteral("选择夹3"))->setCurrentIndex(SearchTab);
    }
    void cleanup() { closeWindow(); }

    void aSearchBeforeAnyChoiceTestsTheShownPosition()
    {
        QCOMPARE(kind()->currentText(), QStringLiteral("定位计划"));
        QCOMPARE(position()->currentText(), QStringLiteral("个位"));
        QCOMPARE(boxes(), QStringLiteral("00001"));
    }

    void kindsLoadTheirStoredPositions()
    {
        chooseKind(QStringLiteral("三星杀胆"));
        QCOMPARE(position()->count(), 3);
        QCOMPARE(position()->currentText(), QStringLiteral("中三"));
        QCOMPARE(boxes(), QStringLiteral("01110"));
        QCOMPARE(edit(QStringLiteral("找期数编辑框"))->text(), QStringLiteral("3"));
        QCOMPARE(edit(QStringLiteral("找码数编辑框"))->text(), QStringLiteral("3"));
        QVERIFY(!find<QFrame>(QStringLiteral("找公式位外形框1"))->isHidden());

        chooseKind(QStringLiteral("任选计划"));
        QVERIFY(!find<QFrame>(QStringLiteral("找公式位外形框2"))->isHidden());
        QVERIFY(find<QFrame>(QStringLiteral("找公式位外形框1"))->isHidden());
        QCOMPARE(boxes(), QStringLiteral("00101"));

        chooseKind(QStringLiteral("后三和尾"));
        QCOMPARE(boxes(), QStringLiteral("00111"));
        QVERIFY(!find<QCheckBox>(QStringLiteral("选择框百1"))->isEnabled());

        kind()->setCurrentIndex(6); // a separator: all boxes, the first record's values
        emit kind()->activated(6);
        QCOMPARE(position()->count(), 0);
        QCOMPARE(boxes(), QStringLiteral("11111"));
        QCOMPARE(edit(QStringLiteral("找期数编辑框"))->text(), QStringLiteral("3"));
    }

    void searchListsRowsSortsAndHandsOneToItsPlanTab()
    {
        chooseKind(QStringLiteral("定位杀胆"));
        start()->setEditText(QStringLiteral("最近40期"));
        edit(QStringLiteral("搜索数编辑框"))->setText(QStringLiteral("12"));
        edit(QStringLiteral("准确框"))->setText(QStringLiteral("50"));
        click(toggle());
        QCOMPARE(toggle()->text(), QStringLiteral("停止搜索"));
        QCOMPARE(start()->currentText(), QString::fromStdString(session->draws().issueAt(39)));
        QTRY_COMPARE_WITH_TIMEOUT(toggle()->text(), QStringLiteral("开始搜索"), 30000);
        QCOMPARE(list()->model()->rowCount(), 12);
        QCOMPARE(find<QLabel>(QStringLiteral("进度标签"))->text(), QStringLiteral("12/12"));
        QCOMPARE(list()->model()->index(0, 0).data(Qt::ToolTipRole).toString(), cell(0, 0));

        // Sorting by 已开 twice, clicking its header with the mouse: ascending, then descending,
        // with the arrow on that header.
        QHeaderView *header = list()->header();
        const QPoint onOpened(header->sectionViewportPosition(3) + header->sectionSize(3) / 2, header->height() / 2);
        list()->setCurrentIndex(list()->model()->index(5, 0));
        const QString current = cell(5, 0);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onOpened);
        QVERIFY(header->isSortIndicatorShown());
        QCOMPARE(header->sortIndicatorSection(), 3);
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        for (int i = 1; i < 12; ++i)
            QVERIFY(cell(i - 1, 3).toInt() <= cell(i, 3).toInt());
        QCOMPARE(cell(list()->currentIndex().row(), 0), current); // the current row moved with its row
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onOpened);
        for (int i = 1; i < 12; ++i)
            QVERIFY(cell(i - 1, 3).toInt() >= cell(i, 3).toInt());
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);

        // Picking a row fills the chosen formula; double-clicking runs it on the kill tab.
        const QModelIndex row = list()->model()->index(2, 0);
        list()->setCurrentIndex(row);
        QCOMPARE(edit(QStringLiteral("选择公式编辑框"))->text(), cell(2, 0));
        emit list()->doubleClicked(row);
        waitForPlanRuns();
        QCOMPARE(find<QTabWidget>(QStringLiteral("选择夹2"))->currentIndex(), KillPlansTab);
        QCOMPARE(find<QComboBox>(QStringLiteral("使用公式2"))->currentText(), cell(2, 0));
        QVERIFY(find<QRadioButton>(QStringLiteral("单选框定位杀胆"))->isChecked());
        QCOMPARE(find<QTabWidget>(QStringLiteral("选择夹3"))->currentIndex(), ResultsTab);
        QVERIFY(find<QPlainTextEdit>(QStringLiteral("结果编辑框"))->toPlainText().contains(QStringLiteral("个位杀")));
    }

    void rowsStandBesideChanceAndTheDrawsBefore()
    {
        // The new user's search: 90% over the newest 20 draws, five codes in three periods.
        start()->setEditText(QStringLiteral("最近20期"));
        edit(QStringLiteral("找期数编辑框"))->setText(QStringLiteral("3"));
        edit(QStringLiteral("找码数编辑框"))->setText(QStringLiteral("5"));
        edit(QStringLiteral("搜索数编辑框"))->setText(QStringLiteral("10"));
        click(toggle());
        QTRY_COMPARE_WITH_TIMEOUT(toggle()->text(), QStringLiteral("开始搜索"), 30000);
        QCOMPARE(list()->model()->rowCount(), 10);

        QAbstractItemModel *model = list()->model();
        const QStringList headers = {QStringLiteral("公式"), QStringLiteral("准确率"), QStringLiteral("下期计划"),
            QStringLiteral("已开"), QStringLiteral("此前准确率"), QStringLiteral("偶然概率")};
        QCOMPARE(model->columnCount(), headers.size());
        for (int c = 0; c < headers.size(); ++c)
            QCOMPARE(model->headerData(c, Qt::Horizontal).toString(), headers[c]);
        // The formula column takes the width the others leave, never less than its first 98.
        const int widths[] = {98, 50, 60, 40};
        for (int c = 1; c < 4; ++c)
            QCOMPARE(list()->columnWidth(c), widths[c]);
        int others = 0;
        for (int c = 1; c < model->columnCount(); ++c)
            others += list()->columnWidth(c);
        QCOMPARE(list()->columnWidth(0), std::max(98, list()->viewport()->width() - others));
        QVERIFY(list()->columnWidth(0) > 98); // the window leaves it room
        QCOMPARE(model->index(0, 0).data(Qt::ToolTipRole).toString(), cell(0, 0));
        QVERIFY(!model->headerData(4, Qt::Horizontal, Qt::ToolTipRole).toString().isEmpty());
        QVERIFY(!model->headerData(5, Qt::Horizontal, Qt::ToolTipRole).toString().isEmpty());
        for (int r = 0; r < 10; ++r) {
            QVERIFY(!cell(r, 4).isEmpty()); // 361 draws hold the 20 before the newest 20
            QVERIFY(cell(r, 5).endsWith(QLatin1Char('%')));
        }

        // M candidates, L rows, and E = M × π with the engine's π for these settings.
        auto *label = find<QLabel>(QStringLiteral("偶然预计标签"));
        QVERIFY(!label->toolTip().isEmpty());
        const QRegularExpression form(
            QStringLiteral("^已测试 (\\d+) 个公式，列出 (\\d+) 个；若全凭运气，预计也会列出约 (\\d+\\.\\d) 个。$"));
        const auto match = form.match(label->text());
        QVERIFY2(match.hasMatch(), qPrintable(label->text()));
        QCOMPARE(match.captured(2).toInt(), 10);
        ql::engine::search::SearchSettings settings;
        settings.kindName = toGbk(QStringLiteral("定位计划"));
        settings.startIssue = session->draws().issueAt(19);
        settings.periods = "3";
        settings.codeCount = "5";
        settings.positions = {false, false, false, false, true};
        const double pi
            = ql::engine::search::chanceListing(ql::engine::search::SearchSnapshot::take(session->draws(), settings));
        QCOMPARE(match.captured(3), QString::number(match.captured(1).toDouble() * pi, 'f', 1));

        // A row used from the list brings what the search found into the plan's statistics line.
        const QModelIndex row = model->index(3, 0);
        list()->setCurrentIndex(row);
        emit list()->doubleClicked(row);
        waitForPlanRuns();
        const QString stats = find<QLabel>(QStringLiteral("计划统计标签"))->text();
        QVERIFY2(
            stats.endsWith(QStringLiteral("；找公式时此前20期准确率 %1%，偶然概率 %2").arg(cell(3, 4), cell(3, 5))),
            qPrintable(stats));
    }

    void stopEndsARunningSearch()
    {
        edit(QStringLiteral("准确框"))->setText(QStringLiteral("101")); // nothing reaches it
        start()->setEditText(QStringLiteral("最近40期"));
        click(toggle());
        QTRY_VERIFY(!find<QLabel>(QStringLiteral("测试公式标签"))->text().isEmpty());
        click(toggle());
        QCOMPARE(toggle()->text(), QStringLiteral("开始搜索"));
        // A new search at once: the old one ends first, the new one runs on.
        click(toggle());
        QCOMPARE(toggle()->text(), QStringLiteral("停止搜索"));
        QTest::qWait(200);
        QCOMPARE(toggle()->text(), QStringLiteral("停止搜索"));
        click(toggle());
        QCOMPARE(list()->model()->rowCount(), 0);
        // Using a formula with none chosen is refused.
        click(QStringLiteral("使用当前公式按钮"));
        QCOMPARE(messages->texts.value(0), QStringLiteral("请选择你要使用的公式！"));
    }

    // Searches that cannot mean anything are refused, and the panel never claims work it did
    // not do.
    void searchesThatCannotMeanAnythingAreRefused()
    {
        // After a run on the kill tab no position is ticked; the list keeps its entry.
        find<QTabWidget>(QStringLiteral("选择夹2"))->setCurrentIndex(KillPlansTab);
        find<QComboBox>(QStringLiteral("计划开始期号2"))->setEditText(QStringLiteral("最近20期"));
        click(QStringLiteral("新测试开始计划按钮"));
        waitForPlanRuns();
        QCOMPARE(boxes(), QStringLiteral("00000"));
        QCOMPARE(position()->currentText(), QStringLiteral("个位"));
        find<QTabWidget>(QStringLiteral("选择夹3"))->setCurrentIndex(SearchTab);
        start()->setEditText(QStringLiteral("最近20期"));
        click(toggle());
        QCOMPARE(messages->texts.value(0), QStringLiteral("请选择一个号码位置进行投注计划！"));
        QCOMPARE(toggle()->text(), QStringLiteral("开始搜索"));
        // Choosing a position again agrees with the boxes.
        position()->setCurrentIndex(1);
        emit position()->activated(1);
        QCOMPARE(boxes(), QStringLiteral("00010"));

        // Plans that hold every digit (or kill none) verify on every draw: refused with the reason.
        const auto refusedWithCodes = [&](const QString &kindName, const QString &codes) {
            chooseKind(kindName);
            edit(QStringLiteral("找码数编辑框"))->setText(codes);
            start()->setEditText(QStringLiteral("最近20期"));
            messages->texts.clear();
            click(toggle());
            QCOMPARE(messages->texts.value(0), QStringLiteral("计划包含全部号码，必中，准确率无意义"));
            QCOMPARE(toggle()->text(), QStringLiteral("开始搜索"));
        };
        refusedWithCodes(QStringLiteral("定位杀胆"), QStringLiteral("0"));
        refusedWithCodes(QStringLiteral("三星计划"), QStringLiteral("10"));
        refusedWithCodes(QStringLiteral("五星毒胆"), QStringLiteral("12"));
        chooseKind(QStringLiteral("定位计划"));
        edit(QStringLiteral("找码数编辑框"))->setText(QStringLiteral("4"));
        messages->texts.clear();

        // A start issue the history does not hold (the other lottery's), and an empty history.
        start()->setEditText(QStringLiteral("20991231001"));
        click(toggle());
        QCOMPARE(messages->texts.value(0), QStringLiteral("请选择要开始计划的期号！"));
        session->draws().clearDraws();
        start()->setEditText(QStringLiteral("最近20期"));
        find<QLabel>(QStringLiteral("进度标签"))->setText(QStringLiteral("0/100"));
        click(toggle());
        QCOMPARE(messages->texts.value(1), QStringLiteral("请选择要开始计划的期号！"));
        QCOMPARE(find<QLabel>(QStringLiteral("进度标签"))->text(), QStringLiteral("0/100"));
        QCOMPARE(toggle()->text(), QStringLiteral("开始搜索"));
    }

    // The formula under test shows while a search runs, and a new search does not show the
    // last one's.
    void theTestedFormulaLabelStartsAfresh()
    {
        auto *testing = find<QLabel>(QStringLiteral("测试公式标签"));
        edit(QStringLiteral("准确框"))->setText(QStringLiteral("101"));
        start()->setEditText(QStringLiteral("最近40期"));
        click(toggle());
        QTRY_VERIFY(!testing->text().isEmpty() && !testing->text().contains(QStringLiteral("误差")));
        click(toggle());
        const QString last = testing->text();
        click(toggle());
        QVERIFY(testing->text() != last);
        click(toggle());
    }

    // A plan run that tests none of the list's entries leaves the entry, and 使用当前公式 hands
    // that over: the plan never runs with an empty position.
    void aPlanRunNeverEmptiesThePositionItHandsOver()
    {
        position()->setCurrentIndex(1); // 十位
        emit position()->activated(1);
        find<QTabWidget>(QStringLiteral("选择夹2"))->setCurrentIndex(KillPlansTab);
        find<QComboBox>(QStringLiteral("计划开始期号2"))->setEditText(QStringLiteral("最近20期"));
        click(QStringLiteral("新测试开始计划按钮"));
        waitForPlanRuns();
        QCOMPARE(boxes(), QStringLiteral("00000"));
        QCOMPARE(position()->currentText(), QStringLiteral("十位"));

        find<QTabWidget>(QStringLiteral("选择夹3"))->setCurrentIndex(SearchTab);
        start()->setEditText(QStringLiteral("最近20期"));
        edit(QStringLiteral("选择公式编辑框"))->setText(QStringLiteral("A+B"));
        click(QStringLiteral("使用当前公式按钮"));
        waitForPlanRuns();
        QCOMPARE(find<QComboBox>(QStringLiteral("计划位置组合框1"))->currentText(), QStringLiteral("十位"));
        const QString report = find<QPlainTextEdit>(QStringLiteral("结果编辑框"))->toPlainText();
        QVERIFY2(report.contains(QStringLiteral("十位【")), qPrintable(report));
    }

    // The progress label counts toward the figure the running search uses: editing
    // 搜索数编辑框 during a search changes the next search, not this one's label.
    void progressShowsTheRunningSearchsFigure()
    {
        start()->setEditText(QStringLiteral("最近40期"));
        edit(QStringLiteral("准确框"))->setText(QStringLiteral("50"));
        edit(QStringLiteral("搜索数编辑框"))->setText(QStringLiteral("12"));
        click(toggle());
        edit(QStringLiteral("搜索数编辑框"))->setText(QStringLiteral("10"));
        QTRY_COMPARE_WITH_TIMEOUT(toggle()->text(), QStringLiteral("开始搜索"), 30000);
        QCOMPARE(list()->model()->rowCount(), 12);
        QCOMPARE(find<QLabel>(QStringLiteral("进度标签"))->text(), QStringLiteral("12/12"));
    }

    void searchFromAPlanTabCarriesItsSettings()
    {
        find<QTabWidget>(QStringLiteral("选择夹2"))->setCurrentIndex(OtherPlansTab);
        click(QStringLiteral("单选框大小计划"));
        edit(QStringLiteral("计划期数3"))->setText(QStringLiteral("6"));
        click(QStringLiteral("搜索计划公式3"));
        QCOMPARE(find<QTabWidget>(QStringLiteral("选择夹3"))->currentIndex(), SearchTab);
        QCOMPARE(kind()->currentText(), QStringLiteral("大小计划"));
        QCOMPARE(edit(QStringLiteral("找期数编辑框"))->text(), QStringLiteral("6"));
        QCOMPARE(boxes(), QStringLiteral("00010"));
    }
};

QTEST_MAIN(SearchTests)
#include "search_tests.moc"
