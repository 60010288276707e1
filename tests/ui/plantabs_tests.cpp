// The plan tabs wired to the store and the draw table: loading kinds, the panel rules,
// favourites, and a plan run started by its button.

#include "uitesthelpers.h"

#include "platform/paths.h"
#include "plans/planwalk.h"
#include "ui/common/qtext.h"
#include "ui/common/safetextedit.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/plantabs/planpanel.h"
#include "ui/plantabs/plantabs.h"
#include "ui/results/resultpage.h"
#include "ui/searchpanel/searchpanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <memory>

using namespace ql::ui;

class PlanTabsTests : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<Session> session;
    std::unique_ptr<MainWindow> window;

    PlanPanel *panel(int tab) { return window->planPanel(tab); }
    template <typename T>
    T *find(const QString &name) { return window->findChild<T *>(name); }

private slots:
    void init()
    {
        home = std::make_unique<QTemporaryDir>();
        session = std::make_unique<Session>(ql::platform::resolveProgramPaths(home->path()));
        window.reset(enterMainWindow(*session));
        QVERIFY(window);
        fillDraws(*session, QStringLiteral("cqssc-history.txt"), 361);
    }

    void cleanup()
    {
        window.reset();
        session.reset();
        home.reset();
    }

    void firstVisitLoadsTheFirstKind()
    {
        window->upperTabs()->setCurrentIndex(0);
        QCOMPARE(panel(0)->formula()->currentText(), QStringLiteral("BC-26EE"));
        QCOMPARE(panel(0)->periods()->text(), QStringLiteral("3"));
        QCOMPARE(panel(0)->position()->currentText(), QStringLiteral("个位"));
        QCOMPARE(panel(0)->formula()->count(), 2);  // the two default favourites
        QCOMPARE(panel(0)->formula()->currentIndex(), -1);  // loading selects no favourite
        QCOMPARE(panel(0)->formula()->itemData(0).toInt(), 20);

        // 五星毒胆 shows one code, disabled; another kind enables the editor again.
        find<QRadioButton>(QStringLiteral("单选框五星毒胆"))->click();
        QCOMPARE(panel(0)->codeCount()->text(), QStringLiteral("1"));
        QVERIFY(!panel(0)->codeCount()->isEnabled());
        find<QRadioButton>(QStringLiteral("单选框三星计划"))->click();
        QVERIFY(panel(0)->codeCount()->isEnabled());
        QCOMPARE(panel(0)->position()->count(), 3);
        QCOMPARE(panel(0)->codeCount()->text(), QStringLiteral("10"));

        // An empty formula (五星杀胆) makes the next visit of tab 1 load 定位杀胆 again.
        window->upperTabs()->setCurrentIndex(1);
        find<QRadioButton>(QStringLiteral("单选框五星杀胆"))->click();
        QVERIFY(panel(1)->formula()->currentText().isEmpty());
        window->upperTabs()->setCurrentIndex(3);
        QCOMPARE(find<QLabel>(QStringLiteral("可过滤数标签"))->text(), QStringLiteral("361"));
        window->upperTabs()->setCurrentIndex(1);
        QCOMPARE(panel(1)->formula()->currentText(), QStringLiteral("60A4A/196C06A05E/115D4678BA/124E4686CE/173C9"));
        QVERIFY(find<QRadioButton>(QStringLiteral("单选框五星杀胆"))->isChecked());
        window->upperTabs()->setCurrentIndex(6);
        QCOMPARE(window->lowerTabs()->currentIndex(), 3);
    }

    void tab2PositionRules()
    {
        window->upperTabs()->setCurrentIndex(2);
        PlanPanel *p = panel(2);
        QCOMPARE(p->positionFlags(), (std::array<bool, 5>{false, false, true, false, true}));  // "00101"
        find<QRadioButton>(QStringLiteral("单选框单双计划"))->click();
        QCOMPARE(p->positionFlags(), (std::array<bool, 5>{false, true, false, false, false}));
        QTest::mouseClick(p->positionBox(0), Qt::LeftButton);
        QCOMPARE(p->positionFlags(), (std::array<bool, 5>{true, false, false, false, false}));
        QTest::mouseClick(p->positionBox(0), Qt::LeftButton);
        QCOMPARE(p->positionFlags(), (std::array<bool, 5>{}));
        find<QRadioButton>(QStringLiteral("单选框后三和尾"))->click();
        QCOMPARE(p->positionFlags(), (std::array<bool, 5>{false, false, true, true, true}));
        QVERIFY(!p->positionBox(2)->isEnabled());
        find<QRadioButton>(QStringLiteral("单选框任选计划"))->click();
        QVERIFY(p->positionBox(2)->isEnabled());
        QTest::mouseClick(p->positionBox(0), Qt::LeftButton);
        QCOMPARE(p->positionFlags(), (std::array<bool, 5>{true, false, true, false, true}));
    }

    void favourites()
    {
        MessageLog messages;
        window->upperTabs()->setCurrentIndex(0);
        PlanPanel *p = panel(0);
        // Picking the first favourite takes its periods and code count.
        p->formula()->setCurrentIndex(0);
        window->planTabs()->pickFavourite(0, 0);
        QCOMPARE(p->periods()->text(), QStringLiteral("2"));
        QCOMPARE(p->codeCount()->text(), QStringLiteral("5"));

        p->formula()->setEditText(QStringLiteral("BC-26EE"));
        p->saveFavouriteButton()->click();
        QCOMPARE(messages.texts.value(0), QStringLiteral("当前公式已收藏过。"));

        p->formula()->setEditText(QStringLiteral("A+B"));
        p->saveFavouriteButton()->click();
        QCOMPARE(messages.texts.value(1), QStringLiteral("公式已收藏完成。"));
        QCOMPARE(p->formula()->count(), 3);
        QCOMPARE(p->formula()->itemData(2).toInt(), 28);
        QCOMPARE(p->formula()->currentText(), QStringLiteral("A+B"));

        // The same formula under another kind is a new favourite.
        window->upperTabs()->setCurrentIndex(1);
        panel(1)->formula()->setEditText(QStringLiteral("BC-26EE"));
        panel(1)->saveFavouriteButton()->click();
        QCOMPARE(messages.texts.value(2), QStringLiteral("公式已收藏完成。"));

        // Deleting the chosen entry removes it from the list and the store.
        window->upperTabs()->setCurrentIndex(0);
        p->formula()->setCurrentIndex(2);
        p->deleteFavouriteButton()->click();
        QCOMPARE(p->formula()->count(), 2);
        QVERIFY(!session->store().goTo(28));
        QCOMPARE(messages.texts.size(), 3);  // deleting says nothing
    }

    void runningAPlanFillsGridAndBoxAndStoresSettings()
    {
        MessageLog messages;
        window->upperTabs()->setCurrentIndex(0);
        PlanPanel *p = panel(0);
        // The start-up load found no draws and emptied the selector; pick the entry again.
        QCOMPARE(p->startIssue()->currentText(), QString());
        p->startIssue()->setEditText(p->startIssue()->itemText(0));
        p->periods()->setText(QStringLiteral("4"));
        QTest::mouseClick(find<QPushButton>(QStringLiteral("新测试开始计划按钮")), Qt::LeftButton);
        QVERIFY(messages.texts.isEmpty());

        // The selector was converted, the result page is shown, the report is the engine's.
        const QString start = fromGbk(session->draws().issueAt(19));
        QCOMPARE(p->startIssue()->currentText(), start);
        QCOMPARE(window->lowerTabs()->currentIndex(), 0);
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
        const auto expected = ql::engine::plans::runPlan(session->draws(), ql::engine::plans::PlanKind::Position,
                                                         toGbk(start), values);
        QCOMPARE(window->resultPage()->report(), fromGbk(expected.text));
        QVERIFY(window->resultPage()->report().contains(QStringLiteral("青鸾个位【")));
        QVERIFY(!window->findChild<QLabel *>(QStringLiteral("计划统计标签"))->text().isEmpty());

        // Grid cells from the start issue to the newest draw.
        auto *model = window->findChild<QTableView *>(QStringLiteral("表格"))->model();
        for (const auto &cell : expected.cells) {
            const int row = static_cast<int>(cell.index);
            QCOMPARE(model->index(row, 6).data().toString(), fromGbk(cell.planText));
            QCOMPARE(model->index(row, 7).data().toString(), cell.hit ? QStringLiteral("√") : QStringLiteral("×"));
            QCOMPARE(model->index(row, 7).data(Qt::ForegroundRole).value<QBrush>().color(),
                     cell.hit ? QColor(0, 0, 255) : QColor(255, 0, 0));
        }
        QVERIFY(model->index(25, 7).data().toString().isEmpty());  // older than the start issue

        // The search panel shows the tested position; the settings were written back.
        QCOMPARE(window->searchPanel()->positionFlags(), (std::array<bool, 5>{false, false, false, false, true}));
        auto stored = session->store().readPlanSettings(toGbk(QStringLiteral("定位计划")));
        QVERIFY(stored);
        QCOMPARE(stored->periods, std::string("4"));

        // Copying puts the report on the clipboard.
        window->findChild<QPushButton *>(QStringLiteral("按钮4"))->click();
        QCOMPARE(QApplication::clipboard()->text(), window->resultPage()->report());
        QCOMPARE(messages.texts.value(0), QStringLiteral("当前计划已复制到剪辑板！"));
    }

    void refusals()
    {
        MessageLog messages;
        window->upperTabs()->setCurrentIndex(4);
        window->planTabs()->runCurrentPlan();
        QCOMPARE(messages.texts.value(0), QStringLiteral("请选择计划类型！"));

        window->upperTabs()->setCurrentIndex(2);
        panel(2)->startIssue()->setEditText(QString());
        window->planTabs()->runCurrentPlan();
        QCOMPARE(messages.texts.value(1), QStringLiteral("请选择要开始计划的期号！"));

        panel(2)->startIssue()->setEditText(QStringLiteral("最近40期"));
        panel(2)->setPositionFlags({});
        window->planTabs()->runCurrentPlan();
        QCOMPARE(messages.texts.value(2), QStringLiteral("请选择一个号码位置进行投注计划！"));
        // The settings are still stored: the mask of no ticked box.
        auto stored = session->store().readPlanSettings(toGbk(QStringLiteral("任选计划")));
        QCOMPARE(stored->position, std::string("00000"));
    }
};

QTEST_MAIN(PlanTabsTests)
#include "plantabs_tests.moc"
