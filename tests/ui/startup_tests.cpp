// The program's start: the settings store is created and opened, the start window runs its
// sequence, and entering shows the main window with its tabs; leaving ends the program.

#include "windowtest.h"

#include "ui/mainwindow/tabs.h"

#include "platform/paths.h"
#include "ui/app/homelock.h"
#include "ui/common/qtext.h"
#include "ui/startwindow/startsequence.h"
#include "ui/startwindow/startwindow.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSysInfo>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

class StartupTests : public WindowTest {
    Q_OBJECT
private slots:
    void cleanup() { closeWindow(); }

    void enteringShowsTheMainWindow()
    {
        startWindow();
        QTRY_VERIFY(startWindowShown());
        QWidget *start = startWindowShown();
        auto *status = find<QLabel>(QStringLiteral("开始状态标签"), start);
        QTRY_COMPARE(status->text(), QStringLiteral("初始化完成，请登陆"));
        QVERIFY(find<QPushButton>(QStringLiteral("退出程序"), start)->isEnabled());
        QTest::mouseClick(find<QPushButton>(QStringLiteral("免费登陆开始使用"), start), Qt::LeftButton);
        QTRY_COMPARE(entered, std::optional<bool>(true));

        // The default store was written and opened.
        QFile store(home->filePath(QStringLiteral("PLANBASE.ini")));
        QVERIFY(store.exists());
        QCOMPARE(store.size(), 29390);
        QVERIFY(session->store().findKind(ql::ui::toGbk(QStringLiteral("定位计划"))));

        QCOMPARE(window->windowTitle(), QStringLiteral("青鸾计划通 V2.2.1"));
        auto *upper = find<QTabWidget>(QStringLiteral("选择夹2"));
        auto *lower = find<QTabWidget>(QStringLiteral("选择夹3"));
        auto *left = find<QTabWidget>(QStringLiteral("高级选择夹1"));
        QCOMPARE(upper->count(), 7);
        QCOMPARE(upper->tabText(6), QStringLiteral("广告支持"));
        QCOMPARE(upper->currentIndex(), ql::ui::AdsTab);
        QCOMPARE(lower->count(), 4);
        QCOMPARE(lower->currentIndex(), ql::ui::HomeTab);
        QCOMPARE(left->count(), 4);
        QCOMPARE(left->tabText(0), QStringLiteral("开奖记录"));
        auto *grid = find<QTableView>(QStringLiteral("表格"));
        QVERIFY(grid->model());
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("开奖期号"));
        QVERIFY(grid->columnWidth(0) >= 90);
        QCOMPARE(grid->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral(" 和"));
        QCOMPARE(find<QLabel>(QStringLiteral("标签59"))->text(), QStringLiteral("2.2.1"));
        QCOMPARE(find<QPushButton>(QStringLiteral("按钮2"))->text(), QStringLiteral("退出软件"));
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        saveScreenshot(window.get(), QStringLiteral("main-window"));
        upper->setCurrentIndex(ql::ui::PositionPlansTab);
        lower->setCurrentIndex(ql::ui::SearchTab);
        saveScreenshot(window.get(), QStringLiteral("main-window-plan"));
        QVERIFY2(
            window->minimumSizeHint().height() <= 705, qPrintable(QString::number(window->minimumSizeHint().height())));
        QCOMPARE(window->size(), QSize(1074, 705));
    }

    // A stage's status line keeps the fixed text; what lies behind it (the host a load waits
    // for) is one click away, and the next status takes it away again.
    void aStatusKeepsItsTextAndItsDetailOneClickAway()
    {
        ql::ui::StartSequence sequence;
        ql::ui::StartWindow start(sequence);
        auto *status = find<QLabel>(QStringLiteral("开始状态标签"), &start);
        sequence.showStatus(QStringLiteral("正在导入开奖记录...."), QStringLiteral("等待 127.0.0.1:18631 应答"));
        QCOMPARE(status->text(), QStringLiteral("正在导入开奖记录...."));
        QCOMPARE(status->toolTip(), QStringLiteral("等待 127.0.0.1:18631 应答"));
        sequence.showStatus(QStringLiteral("初始化完成，请登陆"));
        QCOMPARE(status->text(), QStringLiteral("初始化完成，请登陆"));
        QVERIFY(status->toolTip().isEmpty());
    }

    void leavingEndsWithoutTheMainWindow()
    {
        startWindow();
        QTRY_VERIFY(startWindowShown());
        startWindowShown()->close(); // the title bar's close, before the sequence is through
        QTRY_COMPARE(entered, std::optional<bool>(false));
        QVERIFY(!window->isVisible());
        QVERIFY(!startWindowShown());
    }

    void aStoreThatCannotBeOpenedEndsTheProgram()
    {
        QTemporaryDir badHome;
        QFile bad(badHome.filePath(QStringLiteral("PLANBASE.ini")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a store");
        bad.close();
        messages = std::make_unique<MessageLog>();
        session = std::make_unique<ql::ui::Session>(ql::platform::resolveProgramPaths(badHome.path()));
        window = std::make_unique<ql::ui::MainWindow>(*session, offlineServices());
        std::optional<bool> outcome;
        connect(window.get(), &ql::ui::MainWindow::started, this, [&](bool e) { outcome = e; });
        window->start();
        QCOMPARE(outcome, std::optional<bool>(false));
        QVERIFY(!startWindowShown());
        QCOMPARE(messages->texts.size(), 1);
        QVERIFY(messages->texts[0].startsWith(QStringLiteral("配置文件读入失败：")));
        QVERIFY(messages->texts[0].size() > QStringLiteral("配置文件读入失败：").size());
    }

    // Two programs on one home would overwrite each other's settings: the second is refused
    // with a word naming the first, and a lock left by a program that is gone is taken over.
    void oneProgramPerHome()
    {
        QTemporaryDir folder;
        ql::ui::HomeLock first = ql::ui::lockHome(folder.path());
        QVERIFY(first.lock);
        const ql::ui::HomeLock second = ql::ui::lockHome(folder.path());
        QVERIFY(!second.lock);
        QCOMPARE(second.refusal,
            QStringLiteral("青鸾计划通已在运行（进程 %1，使用目录 %2）。")
                .arg(QCoreApplication::applicationPid())
                .arg(QDir::toNativeSeparators(folder.path())));
        first.lock.reset();
        QVERIFY(ql::ui::lockHome(folder.path()).lock);

        // The lock of a program killed on this machine: its process is gone.
        QProcess gone;
        gone.start(QStringLiteral("true"), {});
        QVERIFY(gone.waitForFinished());
        const qint64 deadPid = gone.processId() > 0 ? gone.processId() : 999999;
        QFile stale(folder.filePath(QStringLiteral("qingluan.lock")));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write(QByteArray::number(deadPid) + "\nqingluan\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        stale.close();
        QVERIFY(ql::ui::lockHome(folder.path()).lock);
    }
};

QTEST_MAIN(StartupTests)
#include "startup_tests.moc"
