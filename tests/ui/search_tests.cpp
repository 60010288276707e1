// The search panel wired to the formula search: kind and position rules, a search that lists
// rows while the window keeps running, sorting, and handing a row to its plan tab.

#include "uitesthelpers.h"

#include "platform/paths.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/plantabs/planpanel.h"
#include "ui/results/resultpage.h"
#include "ui/searchpanel/searchcontroller.h"
#include "ui/searchpanel/searchpanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace ql::ui;

class SearchTests : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<Session> session;
    std::unique_ptr<MainWindow> window;
    SearchPanel *panel = nullptr;

    void chooseKind(const QString &kind)
    {
        panel->kind()->setCurrentIndex(panel->kind()->findText(kind));
        window->search()->selectSearchKind();
    }

private slots:
    void init()
    {
        home = std::make_unique<QTemporaryDir>();
        session = std::make_unique<Session>(ql::platform::resolveProgramPaths(home->path()));
        window.reset(enterMainWindow(*session));
        QVERIFY(window);
        fillDraws(*session, QStringLiteral("cqssc-history.txt"), 361);
        panel = window->searchPanel();
        window->lowerTabs()->setCurrentIndex(1);
    }

    void cleanup()
    {
        window.reset();
        session.reset();
        home.reset();
    }

    void aSearchBeforeAnyChoiceTestsTheShownPosition()
    {
        using Flags = std::array<bool, 5>;
        QCOMPARE(panel->kind()->currentText(), QStringLiteral("定位计划"));
        QCOMPARE(panel->position()->currentText(), QStringLiteral("个位"));
        QCOMPARE(panel->positionFlags(), (Flags{false, false, false, false, true}));
    }

    void kindsLoadTheirStoredPositions()
    {
        using Flags = std::array<bool, 5>;
        chooseKind(QStringLiteral("三星杀胆"));
        QCOMPARE(panel->position()->count(), 3);
        QCOMPARE(panel->position()->currentText(), QStringLiteral("中三"));
        QCOMPARE(panel->positionFlags(), (Flags{false, true, true, true, false}));
        QCOMPARE(panel->periods()->text(), QStringLiteral("3"));
        QCOMPARE(panel->codeCount()->text(), QStringLiteral("3"));
        QVERIFY(!panel->positionFrame1()->isHidden());

        chooseKind(QStringLiteral("任选计划"));
        QVERIFY(!panel->positionFrame2()->isHidden());
        QVERIFY(panel->positionFrame1()->isHidden());
        QCOMPARE(panel->positionFlags(), (Flags{false, false, true, false, true}));

        chooseKind(QStringLiteral("后三和尾"));
        QCOMPARE(panel->positionFlags(), (Flags{false, false, true, true, true}));
        QVERIFY(!panel->positionBox(2)->isEnabled());

        panel->kind()->setCurrentIndex(6);  // a separator: all boxes, the first record's values
        window->search()->selectSearchKind();
        QCOMPARE(panel->position()->count(), 0);
        QCOMPARE(panel->positionFlags(), (Flags{true, true, true, true, true}));
        QCOMPARE(panel->periods()->text(), QStringLiteral("3"));
    }

    void searchListsRowsSortsAndHandsOneToItsPlanTab()
    {
        // A kill plan with no position ticked hits every draw: every candidate lists at 100.
        chooseKind(QStringLiteral("定位杀胆"));
        panel->setPositionFlags({});
        panel->startIssue()->setEditText(QStringLiteral("最近40期"));
        panel->wanted()->setText(QStringLiteral("12"));
        panel->limit()->setText(QStringLiteral("50"));
        QTest::mouseClick(panel->toggle(), Qt::LeftButton);
        QCOMPARE(panel->toggle()->text(), QStringLiteral("停止搜索"));
        QCOMPARE(panel->startIssue()->currentText(), QString::fromStdString(session->draws().issueAt(39)));
        QVERIFY(waitFor([&] { return panel->toggle()->text() == QStringLiteral("开始搜索"); }, 30000));
        QTreeWidget *list = panel->results();
        QCOMPARE(list->topLevelItemCount(), 12);
        QCOMPARE(panel->progress()->text(), QStringLiteral("12/12"));
        QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("100"));

        // Sorting by 已开 twice, clicking its header with the mouse: ascending, then descending,
        // with the arrow on that header.
        QHeaderView *header = list->header();
        const QPoint onOpened(header->sectionViewportPosition(3) + header->sectionSize(3) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onOpened);
        QVERIFY(header->isSortIndicatorShown());
        QCOMPARE(header->sortIndicatorSection(), 3);
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        for (int i = 1; i < list->topLevelItemCount(); ++i)
            QVERIFY(list->topLevelItem(i - 1)->text(3).toInt() <= list->topLevelItem(i)->text(3).toInt());
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onOpened);
        for (int i = 1; i < list->topLevelItemCount(); ++i)
            QVERIFY(list->topLevelItem(i - 1)->text(3).toInt() >= list->topLevelItem(i)->text(3).toInt());
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);

        // Picking a row fills the chosen formula; double-clicking runs it on the kill tab.
        QTreeWidgetItem *row = list->topLevelItem(2);
        list->setCurrentItem(row);
        QCOMPARE(panel->chosen()->text(), row->text(0));
        emit list->itemDoubleClicked(row, 0);
        QCOMPARE(window->upperTabs()->currentIndex(), 1);
        PlanPanel *kill = window->planPanel(1);
        QCOMPARE(kill->formula()->currentText(), row->text(0));
        QVERIFY(window->findChild<QRadioButton *>(QStringLiteral("单选框定位杀胆"))->isChecked());
        QCOMPARE(window->lowerTabs()->currentIndex(), 0);
        QVERIFY(window->resultPage()->report().contains(QStringLiteral("个位杀")));
    }

    void stopEndsARunningSearch()
    {
        MessageLog messages;
        chooseKind(QStringLiteral("定位计划"));
        panel->limit()->setText(QStringLiteral("101"));  // nothing reaches it
        QTest::mouseClick(panel->toggle(), Qt::LeftButton);
        QTest::qWait(300);
        QVERIFY(window->search()->running());
        QTest::mouseClick(panel->toggle(), Qt::LeftButton);
        QCOMPARE(panel->toggle()->text(), QStringLiteral("开始搜索"));
        QCOMPARE(panel->results()->topLevelItemCount(), 0);
        // Using a formula with none chosen is refused.
        window->search()->useCurrentFormula();
        QCOMPARE(messages.texts.value(0), QStringLiteral("请选择你要使用的公式！"));
    }

    void searchFromAPlanTabCarriesItsSettings()
    {
        window->upperTabs()->setCurrentIndex(2);
        window->findChild<QRadioButton *>(QStringLiteral("单选框大小计划"))->click();
        window->planPanel(2)->periods()->setText(QStringLiteral("6"));
        window->planPanel(2)->searchButton()->click();
        QCOMPARE(window->lowerTabs()->currentIndex(), 1);
        QCOMPARE(panel->kind()->currentText(), QStringLiteral("大小计划"));
        QCOMPARE(panel->periods()->text(), QStringLiteral("6"));
        QCOMPARE(panel->positionFlags(), (std::array<bool, 5>{false, false, false, true, false}));
    }
};

QTEST_MAIN(SearchTests)
#include "search_tests.moc"
