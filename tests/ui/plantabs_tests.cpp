// The plan tabs wired to the store and the draw table: loading kinds, the panel rules,
// favourites, and a plan run started by its button.

#include "windowtest.h"

#include "ui/mainwindow/tabs.h"

#include "plans/planwalk.h"
#include "store/settingsstore.h"
#include "ui/app/storewriter.h"
#include "ui/common/qtext.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

using namespace ql::ui;

class PlanTabsTests : public WindowTest {
    Q_OBJECT

    QTabWidget *upper() const { return find<QTabWidget>(QStringLiteral("选择夹2")); }
    QComboBox *formula(int n) const { return find<QComboBox>(QStringLiteral("使用公式%1").arg(n)); }
    QLineEdit *edit(const QString &name) const { return find<QLineEdit>(name); }
    QString boxes() const { return positionMask(); }
    QString searchBoxes() const { return positionMask(QStringLiteral("1")); }
    void click(const QString &name) { QTest::mouseClick(find<QAbstractButton>(name), Qt::LeftButton); }
    void startPlan()
    {
        click(QStringLiteral("新测试开始计划按钮"));
        waitForPlanRuns();
    }
    QString resultText() const { return find<QPlainTextEdit>(QStringLiteral("结果编辑框"))->toPlainText(); }

private slots:
    void init() { enterWithHistory(); }
    void cleanup() { closeWindow(); }

    void firstVisitLoadsTheFirstKind()
    {
        upper()->setCurrentIndex(PositionPlansTab);
        QCOMPARE(formula(1)->currentText(), QStringLiteral("BC-26EE"));
        QCOMPARE(edit(QStringLiteral("计划期数1"))->text(), QStringLiteral("3"));
        QCOMPARE(find<QComboBox>(QStringLiteral("计划位置组合框1"))->currentText(), QStringLiteral("个位"));
        QCOMPARE(formula(1)->count(), 2); // the two default favourites
        QCOMPARE(formula(1)->currentIndex(), -1); // loading selects no favourite
        QCOMPARE(formula(1)->itemData(0).toInt(), 20);

        // 五星毒胆 shows one code, disabled; another kind enables the editor again.
        click(QStringLiteral("单选框五星毒胆"));
        QCOMPARE(edit(QStringLiteral("计划码数1"))->text(), QStringLiteral("1"));
        QVERIFY(!edit(QStringLiteral("计划码数1"))->isEnabled());
        click(QStringLiteral("单选框三星计划"));
        QVERIFY(edit(QStringLiteral("计划码数1"))->isEnabled());
        QCOMPARE(find<QComboBox>(QStringLiteral("计划位置组合框1"))->count(), 3);
        QCOMPARE(edit(QStringLiteral("计划码数1"))->text(), QStringLiteral("10"));

        upper()->setCurrentIndex(ShrinkTab);
        QCOMPARE(find<QLabel>(QStringLiteral("可过滤数标签"))->text(), QStringLiteral("361"));
        upper()->setCurrentIndex(AdsTab);
        QCOMPARE(find<QTabWidget>(QStringLiteral("选择夹3"))->currentIndex(), HomeTab);
    }

    // 五星杀胆 keeps an empty formula; coming back to its tab must not show 定位杀胆's settings
    // under 五星杀胆's button.
    void aRevisitedPanelShowsTheSelectedKind()
    {
        upper()->setCurrentIndex(KillPlansTab);
        QCOMPARE(formula(2)->currentText(), QStringLiteral("60A4A/196C06A05E/115D4678BA/124E4686CE/173C9"));
        click(QStringLiteral("单选框五星杀胆"));
        QVERIFY(formula(2)->currentText().isEmpty());
        QCOMPARE(find<QComboBox>(QStringLiteral("计划位置组合框2"))->currentText(), QStringLiteral("五星"));
        upper()->setCurrentIndex(ShrinkTab);
        upper()->setCurrentIndex(KillPlansTab);
        QVERIFY(find<QRadioButton>(QStringLiteral("单选框五星杀胆"))->isChecked());
        QVERIFY(formula(2)->currentText().isEmpty());
        QCOMPARE(find<QComboBox>(QStringLiteral("计划位置组合框2"))->currentText(), QStringLiteral("五星"));
    }

    void tab2PositionRules()
    {
        upper()->setCurrentIndex(OtherPlansTab);
        QCOMPARE(boxes(), QStringLiteral("00101"));
        click(QStringLiteral("单选框单双计划"));
        QCOMPARE(boxes(), QStringLiteral("01000"));
        click(QStringLiteral("选择框万"));
        QCOMPARE(boxes(), QStringLiteral("10000"));
        click(QStringLiteral("选择框万"));
        QCOMPARE(boxes(), QStringLiteral("00000"));
        click(QStringLiteral("单选框后三和尾"));
        QCOMPARE(boxes(), QStringLiteral("00111"));
        QVERIFY(!find<QCheckBox>(QStringLiteral("选择框百"))->isEnabled());
        click(QStringLiteral("单选框任选计划"));
        QVERIFY(find<QCheckBox>(QStringLiteral("选择框百"))->isEnabled());
        click(QStringLiteral("选择框万"));
        QCOMPARE(boxes(), QStringLiteral("10101"));
    }

    void favourites()
    {
        upper()->setCurrentIndex(PositionPlansTab);
        // Picking the first favourite takes its periods and code count.
        formula(1)->setCurrentIndex(0);
        emit formula(1)->activated(0);
        QCOMPARE(edit(QStringLiteral("计划期数1"))->text(), QStringLiteral("2"));
        QCOMPARE(edit(QStringLiteral("计划码数1"))->text(), QStringLiteral("5"));

        formula(1)->setEditText(QStringLiteral("BC-26EE"));
        click(QStringLiteral("收藏现公式1"));
        QCOMPARE(messages->texts.value(0), QStringLiteral("当前公式已收藏过。"));

        formula(1)->setEditText(QStringLiteral("A+B"));
        click(QStringLiteral("收藏现公式1"));
        QCOMPARE(messages->texts.value(1), QStringLiteral("公式已收藏完成。"));
        QCOMPARE(formula(1)->count(), 3);
        QCOMPARE(formula(1)->itemData(2).toInt(), 28);
        QCOMPARE(formula(1)->currentText(), QStringLiteral("A+B"));

        // The same formula under another kind is a new favourite.
        upper()->setCurrentIndex(KillPlansTab);
        formula(2)->setEditText(QStringLiteral("BC-26EE"));
        click(QStringLiteral("收藏现公式2"));
        QCOMPARE(messages->texts.value(2), QStringLiteral("公式已收藏完成。"));

        // Deleting the chosen entry removes it from the list and the store.
        upper()->setCurrentIndex(PositionPlansTab);
        formula(1)->setCurrentIndex(2);
        click(QStringLiteral("删除现收藏1"));
        QCOMPARE(formula(1)->count(), 2);
        QVERIFY(!session->store().goTo(28));
        QCOMPARE(messages->texts.size(), 3); // deleting says nothing

        // With no favourite chosen (a typed formula) the button says what it wants.
        formula(1)->setEditText(QStringLiteral("A-B"));
        click(QStringLiteral("删除现收藏1"));
        QCOMPARE(messages->texts.size(), 4);
        QCOMPARE(messages->texts[3], QStringLiteral("请先在公式列表中选择一个收藏的公式，再删除。"));
        QCOMPARE(formula(1)->count(), 2);
    }

    void runningAPlanFillsGridAndBoxAndStoresSettings()
    {
        upper()->setCurrentIndex(PositionPlansTab);
        auto *start = find<QComboBox>(QStringLiteral("计划开始期号1"));
        // The start-up load found no draws and emptied the selector; pick the entry again.
        QCOMPARE(start->currentText(), QString());
        start->setEditText(start->itemText(0));
        edit(QStringLiteral("计划期数1"))->setText(QStringLiteral("4"));
        startPlan();
        QVERIFY(messages->texts.isEmpty());

        // The selector was converted, the result page is shown, the report is the engine's.
        const QString issue = fromGbk(session->draws().issueAt(19));
        QCOMPARE(start->currentText(), issue);
        QCOMPARE(find<QTabWidget>(QStringLiteral("选择夹3"))->currentIndex(), ResultsTab);
        ql::engine::store::PlanSettings values;
        values.formula = toGbk(QStringLiteral("BC-26EE"));
        values.periods = "4";
        values.codeCount = "5";
        values.position = toGbk(QStringLiteral("个位"));
        values.signature = toGbk(QStringLiteral("青鸾"));
        values.leftSymbol = toGbk(QStringLiteral("【"));
        values.rightSymbol = toGbk(QStringLiteral("】"));
        values.hitMark = toGbk(QStringLiteral("对√"));
        values.missMark = toGbk(QStringLiteral("错Ｘ"));
        values.runningMark = toGbk(QStringLiteral("未开"));
        values.note = toGbk(QStringLiteral("青鸾计划通"));
        const auto expected
            = ql::engine::plans::runPlan(session->draws(), ql::engine::plans::PlanKind::Position, toGbk(issue), values);
        const QString report = fromGbk(expected.text);
        QCOMPARE(resultText(), QString(report).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        QVERIFY(report.contains(QStringLiteral("青鸾个位【")));
        QVERIFY(!find<QLabel>(QStringLiteral("计划统计标签"))->text().isEmpty());

        // Grid cells from the start issue to the newest draw.
        auto *model = find<QTableView>(QStringLiteral("表格"))->model();
        for (const auto &cell : expected.cells) {
            const int row = static_cast<int>(cell.index);
            QCOMPARE(model->index(row, 6).data().toString(), fromGbk(cell.planText));
            QCOMPARE(model->index(row, 6).data(Qt::ToolTipRole).toString(), fromGbk(cell.planText));
            QCOMPARE(model->index(row, 7).data().toString(), cell.hit ? QStringLiteral("√") : QStringLiteral("×"));
            QCOMPARE(model->index(row, 7).data(Qt::ForegroundRole).value<QBrush>().color(),
                cell.hit ? QColor(0, 0, 255) : QColor(255, 0, 0));
        }
        QVERIFY(model->index(25, 7).data().toString().isEmpty()); // older than the start issue

        // The search panel shows the tested position; the settings were written back.
        QCOMPARE(searchBoxes(), QStringLiteral("00001"));
        auto stored = session->store().readPlanSettings(toGbk(QStringLiteral("定位计划")));
        QVERIFY(stored);
        QCOMPARE(stored->periods, std::string("4"));

        // Copying puts the report, CRLF and all, on the clipboard.
        click(QStringLiteral("按钮4"));
        QCOMPARE(QApplication::clipboard()->text(), report);
        QCOMPARE(messages->texts.value(0), QStringLiteral("当前计划已复制到剪辑板！"));
    }

    // With many plans, the prediction and the summary are below the fold unless the box
    // scrolls to them.
    void aLongReportShowsItsRunningLineAndSummary()
    {
        upper()->setCurrentIndex(PositionPlansTab);
        find<QComboBox>(QStringLiteral("计划开始期号1"))->setEditText(QStringLiteral("最近100期"));
        edit(QStringLiteral("计划期数1"))->setText(QStringLiteral("1"));
        startPlan();
        auto *box = find<QPlainTextEdit>(QStringLiteral("结果编辑框"));
        QVERIFY(box->document()->blockCount() > 60);
        QVERIFY(box->verticalScrollBar()->value() > 0);
        const QStringList lines = box->toPlainText().split(QLatin1Char('\n'));
        const int running = lines.indexOf(QString()) - 1; // the line before the first blank one
        QVERIFY(lines[running].contains(QStringLiteral("未开")));
        const QRect view = box->viewport()->rect();
        for (int line : {running, running + 2}) {
            QTextCursor cursor(box->document()->findBlockByNumber(line));
            QVERIFY2(view.contains(box->cursorRect(cursor).center()), qPrintable(lines[line]));
        }
    }

    void refusals()
    {
        upper()->setCurrentIndex(ChatTab);
        startPlan();
        QCOMPARE(messages->texts.value(0), QStringLiteral("请选择计划类型！"));

        upper()->setCurrentIndex(OtherPlansTab);
        find<QComboBox>(QStringLiteral("计划开始期号3"))->setEditText(QString());
        startPlan();
        QCOMPARE(messages->texts.value(1), QStringLiteral("请选择要开始计划的期号！"));

        find<QComboBox>(QStringLiteral("计划开始期号3"))->setEditText(QStringLiteral("最近40期"));
        for (const char *p : {"万", "千", "百", "十", "个"})
            find<QCheckBox>(QStringLiteral("选择框") + QString::fromUtf8(p))->setChecked(false);
        startPlan();
        QCOMPARE(messages->texts.value(2), QStringLiteral("请选择一个号码位置进行投注计划！"));
        // The settings are still stored: the mask of no ticked box.
        auto stored = session->store().readPlanSettings(toGbk(QStringLiteral("任选计划")));
        QCOMPARE(stored->position, std::string("00000"));
    }

    // A formula too long for the settings field still runs, and the user learns once, in his
    // terms, that it was not kept: not again at every rerun of the same formula.
    void settingsThatCannotBeStoredAreReported()
    {
        upper()->setCurrentIndex(PositionPlansTab);
        find<QComboBox>(QStringLiteral("计划开始期号1"))->setEditText(QStringLiteral("最近20期"));
        formula(1)->setEditText(QStringLiteral("A+") + QString(600, QLatin1Char('1')));
        startPlan();
        QVERIFY(resultText().contains(QStringLiteral("未开")));
        QCOMPARE(messages->texts.size(), 1);
        QVERIFY(messages->texts[0].startsWith(QStringLiteral("公式太长，无法保存到设置（最多 ")));
        QVERIFY(messages->texts[0].endsWith(QStringLiteral(" 个字符）；本次计划照常运行。")));
        QCOMPARE(session->store().readPlanSettings(toGbk(QStringLiteral("定位计划")))->formula, std::string("BC-26EE"));
        startPlan();
        QCOMPARE(messages->texts.size(), 1);
        // Another formula too long is news again.
        formula(1)->setEditText(QStringLiteral("B+") + QString(600, QLatin1Char('2')));
        startPlan();
        QCOMPARE(messages->texts.size(), 2);
    }

    // The settings of a run reach the file by the session's writer, off the UI thread; a write
    // that fails is shown with the store's message, and the next one that can be written
    // carries every change since.
    void settingsReachTheFileOffTheUiThread()
    {
        const std::filesystem::path file = session->store().path();
        auto onDisk = [&file]() -> std::string {
            ql::engine::store::SettingsStore s;
            if (!s.openStore(file))
                return "unreadable";
            const auto stored = s.readPlanSettings(toGbk(QStringLiteral("定位计划")));
            return stored ? stored->periods : std::string("none");
        };
        upper()->setCurrentIndex(PositionPlansTab);
        find<QComboBox>(QStringLiteral("计划开始期号1"))->setEditText(QStringLiteral("最近20期"));
        edit(QStringLiteral("计划期数1"))->setText(QStringLiteral("3"));
        startPlan();
        QTRY_COMPARE(onDisk(), std::string("3"));

        // The home disappears under the running program: the write cannot make its file.
        const QString moved = homePath() + QStringLiteral("-moved");
        QVERIFY(QDir().rename(homePath(), moved));
        edit(QStringLiteral("计划期数1"))->setText(QStringLiteral("5"));
        startPlan();
        QTRY_COMPARE(messages->texts.size(), 1);
        QVERIFY2(messages->texts[0].contains(QString::fromStdString(file.string())), qPrintable(messages->texts[0]));
        QCOMPARE(session->store().readPlanSettings(toGbk(QStringLiteral("定位计划")))->periods, std::string("5"));
        QVERIFY(QDir().rename(moved, homePath()));
        QCOMPARE(onDisk(), std::string("3"));

        edit(QStringLiteral("计划期数1"))->setText(QStringLiteral("6"));
        find<QCheckBox>(QStringLiteral("选择框十"))->setChecked(true);
        startPlan();
        QTRY_COMPARE(onDisk(), std::string("6"));
        QTRY_VERIFY(!session->storeWriter().busy());
        QCOMPARE(messages->texts.size(), 1);
    }

    // Changes made while a write runs are written after it, the newest last; the ones
    // overtaken while waiting are never written on their own.
    void writesKeepTheirOrderAndTheNewestWins()
    {
        QTemporaryDir dir;
        const std::filesystem::path file = (dir.path() + QStringLiteral("/f")).toStdString();
        StoreWriter writer(session->blockingPool());
        int idle = 0;
        connect(&writer, &StoreWriter::idle, this, [&idle] { ++idle; });
        for (int k = 1; k <= 50; ++k)
            writer.write(file, std::string(static_cast<std::size_t>(k) * 1000, static_cast<char>('0' + k % 10)));
        QVERIFY(writer.busy());
        QTRY_COMPARE(idle, 1);
        QVERIFY(!writer.busy());
        QFile written(dir.path() + QStringLiteral("/f"));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray(50000, '0'));
    }

    // A long statistics line wraps under the result box; the window keeps its width.
    void aLongStatisticsLineDoesNotWidenTheWindow()
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const int width = window->width();
        upper()->setCurrentIndex(PositionPlansTab);
        find<QComboBox>(QStringLiteral("计划开始期号1"))->setEditText(QStringLiteral("最近20期"));
        formula(1)->setEditText(QStringLiteral("1234*56"));
        startPlan();
        auto *stats = find<QLabel>(QStringLiteral("计划统计标签"));
        QVERIFY(stats->text().size() > 60);
        QCOMPARE(stats->toolTip(), stats->text());
        QTest::qWait(50); // the layout's pass after the text changed
        QCOMPARE(window->width(), width);
    }

    // A reload that brings nothing leaves the draws, and with them the report and its
    // statistics (a new history takes them with it: ui_feed_tests).
    void aReloadThatBringsNothingKeepsTheReport()
    {
        upper()->setCurrentIndex(PositionPlansTab);
        find<QComboBox>(QStringLiteral("计划开始期号1"))->setEditText(QStringLiteral("最近20期"));
        startPlan();
        const QString report = resultText();
        QVERIFY(!report.isEmpty());
        auto *update = find<QPushButton>(QStringLiteral("手动更新开奖记录"));
        update->click();
        QTRY_VERIFY(update->isEnabled());
        QCOMPARE(resultText(), report);
        QVERIFY(!find<QLabel>(QStringLiteral("计划统计标签"))->text().isEmpty());
    }

    void aFormulaWithoutLettersSaysItsPlanNeverChanges()
    {
        upper()->setCurrentIndex(PositionPlansTab);
        find<QComboBox>(QStringLiteral("计划开始期号1"))->setEditText(QStringLiteral("最近20期"));
        formula(1)->setEditText(QStringLiteral("1234*56"));
        startPlan();
        QVERIFY(find<QLabel>(QStringLiteral("计划统计标签"))
                    ->text()
                    .startsWith(QStringLiteral("公式中没有A–E，计划不随开奖变化")));
        // A formula that evaluates for no draw never changes its plan either.
        formula(1)->setEditText(QStringLiteral("A+"));
        startPlan();
        QVERIFY(find<QLabel>(QStringLiteral("计划统计标签"))
                    ->text()
                    .startsWith(QStringLiteral("公式无法计算，计划不随开奖变化；")));
        // The report that goes to chat says it first.
        QVERIFY2(resultText().startsWith(QStringLiteral("公式无法计算，计划不随开奖变化\n")), qPrintable(resultText()));
    }

    // A kill plan of no codes kills nothing: every draw verifies it, and its figures say so.
    void aPlanThatCannotMissSaysSo()
    {
        upper()->setCurrentIndex(KillPlansTab);
        find<QComboBox>(QStringLiteral("计划开始期号2"))->setEditText(QStringLiteral("最近20期"));
        find<QLineEdit>(QStringLiteral("计划码数2"))->setText(QStringLiteral("0"));
        startPlan();
        QVERIFY2(resultText().startsWith(QStringLiteral("计划包含全部号码，必中，准确率无意义\n")),
            qPrintable(resultText()));
        QVERIFY(find<QLabel>(QStringLiteral("计划统计标签"))
                    ->text()
                    .startsWith(QStringLiteral("计划包含全部号码，必中，准确率无意义；")));
    }
};

QTEST_MAIN(PlanTabsTests)
#include "plantabs_tests.moc"
