// The right-click guard on plain widgets: what it swallows, what it lets through, and that its
// registry hooks each widget once.

#include "windowtest.h"

#include "ui/browser/rightclickfilter.h"

#include <QContextMenuEvent>
#include <QTest>
#include <QWheelEvent>

using ql::ui::RightClickFilter;

namespace {

// Counts the events that reach it, by type and mouse button.
class Counter : public QWidget {
public:
    using QWidget::QWidget;
    int leftPresses = 0, leftReleases = 0, rightPresses = 0, rightReleases = 0, menus = 0, keys = 0, wheels = 0;

protected:
    void mousePressEvent(QMouseEvent *e) override { ++(e->button() == Qt::RightButton ? rightPresses : leftPresses); }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        ++(e->button() == Qt::RightButton ? rightReleases : leftReleases);
    }
    void contextMenuEvent(QContextMenuEvent *) override { ++menus; }
    void keyPressEvent(QKeyEvent *) override { ++keys; }
    void wheelEvent(QWheelEvent *) override { ++wheels; }
};

} // namespace

class RightClickTests : public WindowTest {
    Q_OBJECT

private slots:
    void hooksEachWidgetOnceAndLaterChildrenOnTheNextRun()
    {
        QWidget root;
        auto *child = new QWidget(&root);
        new Counter(child);
        RightClickFilter filter;
        filter.hook(&root);
        filter.hook(&root);
        QCOMPARE(filter.hookedCount(), 3);

        // A render widget that appears while a page loads is hooked by the next run only.
        auto *late = new Counter(child);
        QVERIFY(!filter.isHooked(late));
        filter.hook(&root);
        QVERIFY(filter.isHooked(late));
        QCOMPARE(filter.hookedCount(), 4);

        // A widget that is gone leaves the registry, so one made at its address is hooked anew.
        delete late;
        QCOMPARE(filter.hookedCount(), 3);
    }

    void swallowsRightClicksAndMenusOnly()
    {
        QWidget root;
        auto *inner = new Counter(new QWidget(&root));
        inner->resize(100, 100);
        inner->setFocusPolicy(Qt::StrongFocus);
        RightClickFilter filter;
        filter.hook(&root);
        filter.hook(&root);

        QTest::mouseClick(inner, Qt::RightButton, {}, QPoint(10, 10));
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(10, 10), inner->mapToGlobal(QPoint(10, 10)));
        QCoreApplication::sendEvent(inner, &menu);
        QCOMPARE(inner->rightPresses, 0);
        QCOMPARE(inner->rightReleases, 0);
        QCOMPARE(inner->menus, 0);

        QTest::mouseClick(inner, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::keyClick(inner, Qt::Key_A);
        QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(inner, &wheel);
        QCOMPARE(inner->leftPresses, 1);
        QCOMPARE(inner->leftReleases, 1);
        QCOMPARE(inner->keys, 1);
        QCOMPARE(inner->wheels, 1);
    }
};

QTEST_MAIN(RightClickTests)
#include "rightclick_tests.moc"
