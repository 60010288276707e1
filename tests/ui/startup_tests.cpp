// The program's start: the settings store is created and opened, the start window runs its
// sequence, and entering shows the main window with its tabs; leaving ends the program.

#include "uitesthelpers.h"

#include "platform/paths.h"
#include "ui/app/session.h"
#include "ui/common/qtext.h"
#include "ui/mainwindow/mainwindow.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using ql::ui::MainWindow;
using ql::ui::Session;

class StartupTests : public QObject {
    Q_OBJECT
private slots:
    void enteringShowsTheMainWindow()
    {
        QTemporaryDir home;
        Session session(ql::platform::resolveProgramPaths(home.path()));
        MainWindow window(session);
        QString statusAtReady;
        whenStartWindowReady([&](QWidget *start) {
            statusAtReady = start->findChild<QLabel *>(QStringLiteral("开始状态标签"))->text();
            QVERIFY(start->findChild<QPushButton *>(QStringLiteral("退出程序"))->isEnabled());
            QTest::mouseClick(start->findChild<QPushButton *>(QStringLiteral("免费登陆开始使用")), Qt::LeftButton);
        });
        QCOMPARE(window.runCreationStep(), MainWindow::StartOutcome::Show);
        QCOMPARE(statusAtReady, QStringLiteral("初始化完成，请登陆"));
        QVERIFY(session.entered());

        // The default store was written and opened.
        QFile store(home.filePath(QStringLiteral("PLANBASE.ini")));
        QVERIFY(store.exists());
        QCOMPARE(store.size(), 29390);
        QVERIFY(session.store().findKind(ql::ui::toGbk(QStringLiteral("定位计划"))));

        QCOMPARE(window.windowTitle(), QStringLiteral("青鸾计划通 V2.2.1"));
        auto *upper = window.findChild<QTabWidget *>(QStringLiteral("选择夹2"));
        auto *lower = window.findChild<QTabWidget *>(QStringLiteral("选择夹3"));
        auto *left = window.findChild<QTabWidget *>(QStringLiteral("高级选择夹1"));
        QVERIFY(upper && lower && left);
        QCOMPARE(upper->count(), 7);
        QCOMPARE(upper->tabText(6), QStringLiteral("广告支持"));
        QCOMPARE(upper->currentIndex(), 6);
        QCOMPARE(lower->count(), 4);
        QCOMPARE(lower->currentIndex(), 3);
        QCOMPARE(left->count(), 4);
        QCOMPARE(left->tabText(0), QStringLiteral("开奖记录"));
        auto *grid = window.findChild<QTableView *>(QStringLiteral("表格"));
        QVERIFY(grid && grid->model());
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("开奖期号"));
        QVERIFY(grid->columnWidth(0) >= 90);
        QCOMPARE(grid->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral(" 和"));
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("标签59"))->text(), QStringLiteral("2.2.1"));
        QCOMPARE(window.findChild<QPushButton *>(QStringLiteral("按钮2"))->text(), QStringLiteral("退出软件"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        saveScreenshot(&window, QStringLiteral("main-window"));
        upper->setCurrentIndex(0);
        lower->setCurrentIndex(1);
        saveScreenshot(&window, QStringLiteral("main-window-plan"));
        QVERIFY2(window.minimumSizeHint().height() <= 705, qPrintable(QString::number(window.minimumSizeHint().height())));
        QCOMPARE(window.size(), QSize(1074, 705));
    }

    void leavingEndsWithoutTheMainWindow()
    {
        QTemporaryDir home;
        Session session(ql::platform::resolveProgramPaths(home.path()));
        MainWindow window(session);
        whenStartWindowReady([](QWidget *start) { start->close(); });  // the title bar's close
        QCOMPARE(window.runCreationStep(), MainWindow::StartOutcome::Exit);
        QVERIFY(!session.entered());
        QVERIFY(!window.isVisible());
    }

    void aStoreThatCannotBeOpenedEndsTheProgram()
    {
        QTemporaryDir home;
        QFile bad(home.filePath(QStringLiteral("PLANBASE.ini")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a store");
        bad.close();
        MessageLog messages;
        Session session(ql::platform::resolveProgramPaths(home.path()));
        MainWindow window(session);
        QCOMPARE(window.runCreationStep(), MainWindow::StartOutcome::Exit);
        QCOMPARE(messages.texts.size(), 1);
        QVERIFY(messages.texts[0].startsWith(QStringLiteral("配置文件读入失败：")));
        QVERIFY(messages.texts[0].size() > QStringLiteral("配置文件读入失败：").size());
    }
};

QTEST_MAIN(StartupTests)
#include "startup_tests.moc"
