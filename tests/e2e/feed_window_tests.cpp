// The program's windows against the real draw stand-in over HTTP: the start-up load fills the
// grid, switching the lottery loads Jiangxi, and in live mode the countdown finds the next
// draw on schedule, adds it on top and reruns the plan of the plan tab shown.

#include "drawsimprocess.h"
#include "windowtest.h"

#include "ui/mainwindow/tabs.h"

#include "text/datetime.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <memory>

using ql::engine::text::DateTime;

class FeedWindowTests : public WindowTest {
    Q_OBJECT

    // A clock that starts at `start` and runs in real time, as the stand-in's --now does.
    static ql::engine::text::Clock runningClock(DateTime start)
    {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        return [start, timer] { return ql::engine::text::addSeconds(start, timer->elapsed() / 1000); };
    }

    void writeConfig(const std::string &base)
    {
        QFile ini(homePath() + QStringLiteral("/qingluan.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        const std::string text = "[sources]\nchart=" + base + "\nsite1_history=" + base + "\nsite1_main=" + base
            + "\nsite2=" + base + "\nvideo=" + base + "\n[gateway]\nurl=" + gatewayUrl.toStdString() + "\n";
        ini.write(text.data(), static_cast<qint64>(text.size()));
    }

private slots:
    void cleanup() { closeWindow(); }

    void loadsHistoryAndFindsTheNextDrawLive()
    {
        // 10:09:50: the next Chongqing draw is due at 10:10:00.
        const DateTime start {2026, 12, 12, 10, 9, 50};
        DrawSimProcess sim({"--cq", DrawSimProcess::dataFile("cqssc-history.txt"), "--jx",
            DrawSimProcess::dataFile("jxssc-history.txt"), "--mode", "live", "--now", "20261212100950"});
        QVERIFY2(sim.started(), "qingluan-drawsim did not start");
        writeConfig(sim.baseUrl());

        ql::ui::Services services = ql::ui::Services::real();
        services.clock = runningClock(start);
        enterWindow(services);
        QVERIFY(!QTest::currentTestFailed());

        // The start-up load: the last 361 draws of today's live schedule, newest on top.
        auto *grid = find<QTableView>(QStringLiteral("表格"));
        QCOMPARE(grid->model()->rowCount(), 361);
        QCOMPARE(QString::fromStdString(session->draws().newestIssue()), QStringLiteral("20261212024"));
        QCOMPARE(find<QLineEdit>(QStringLiteral("编辑框5"))->text(), QStringLiteral("2026年12月12日10时10分"));
        QVERIFY(grid->isVisible());

        // 测试开奖 shows the newest draw of the line.
        QTest::mouseClick(find<QPushButton>(QStringLiteral("测试线路开奖号按钮")), Qt::LeftButton);
        auto *line = find<QLabel>(QStringLiteral("标签61"));
        QTRY_VERIFY(line->text().startsWith(QStringLiteral("20261212024 【 ")));

        // The countdown runs out at 10:10:01; the check finds draw 025 and the plan reruns.
        find<QTabWidget>(QStringLiteral("选择夹2"))->setCurrentIndex(ql::ui::PositionPlansTab);
        QTRY_COMPARE_WITH_TIMEOUT(session->draws().newestIssue(), std::string("20261212025"), 40000);
        QCOMPARE(grid->model()->rowCount(), 362);
        QCOMPARE(grid->model()->index(0, 0).data().toString(), QStringLiteral("20261212025"));
        QCOMPARE(find<QLineEdit>(QStringLiteral("编辑框5"))->text(), QStringLiteral("2026年12月12日10时20分"));
        QTRY_VERIFY(
            find<QPlainTextEdit>(QStringLiteral("结果编辑框"))->toPlainText().contains(QStringLiteral("第[025]开【")));

        // Switching the lottery loads Jiangxi.
        auto *lottery = find<QComboBox>(QStringLiteral("彩种组合框"));
        lottery->setCurrentIndex(1);
        emit lottery->activated(1);
        auto *update = find<QPushButton>(QStringLiteral("手动更新开奖记录"));
        QVERIFY(!update->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(update->isEnabled(), 20000);
        QVERIFY(session->draws().drawCount() > 0);
        QVERIFY(session->draws().drawCount() <= 3 * 84);
    }

    // After the day's last draw the countdown points at the next draw day's first, and nothing
    // is looked for in between: Chongqing after 01:55, Jiangxi after 23:00 across the date.
    void theNightCountsToTheMorningsFirstDraw()
    {
        DrawSimProcess sim({"--cq", DrawSimProcess::dataFile("cqssc-history.txt"), "--jx",
            DrawSimProcess::dataFile("jxssc-history.txt"), "--mode", "live", "--now", "20261212230020"});
        QVERIFY2(sim.started(), "qingluan-drawsim did not start");
        writeConfig(sim.baseUrl());
        ql::ui::Services services = ql::ui::Services::real();
        services.clock = runningClock({2026, 12, 12, 23, 0, 20});
        enterWindow(services);
        QVERIFY(!QTest::currentTestFailed());
        // Chongqing at 23:00:20 holds 108, the draw of 23:00.
        QCOMPARE(QString::fromStdString(session->draws().newestIssue()), QStringLiteral("20261212108"));

        auto *lottery = find<QComboBox>(QStringLiteral("彩种组合框"));
        lottery->setCurrentIndex(1);
        emit lottery->activated(1);
        auto *update = find<QPushButton>(QStringLiteral("手动更新开奖记录"));
        QTRY_VERIFY_WITH_TIMEOUT(update->isEnabled(), 20000);
        QCOMPARE(QString::fromStdString(session->draws().newestIssue()), QStringLiteral("20261212084"));
        QCOMPARE(find<QLineEdit>(QStringLiteral("编辑框5"))->text(), QStringLiteral("2026年12月13日9时10分"));
        QTest::qWait(2500); // ticks of the countdown: it counts, it never checks
        QVERIFY(find<QLabel>(QStringLiteral("时标签"))->text().startsWith(QStringLiteral("609：")));
    }
};

QTEST_MAIN(FeedWindowTests)
#include "feed_window_tests.moc"
