// The draw feed in the window with a fake clock and fake sources: the start-up load, the
// countdown and its checks, the lines, the clock adjustment, manual updates, and what a new
// draw sets off.

#include "windowtest.h"

#include "ui/mainwindow/tabs.h"

#include "config/programconfig.h"
#include "documents.h"
#include "draws/drawfile.h"
#include "feed/sources.h"
#include "ui/charts/chartcanvas.h"
#include "ui/common/qtext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <map>
#include <memory>
#include <mutex>

using namespace ql::ui;
using ql::engine::draws::LotteryKind;
using ql::engine::text::DateTime;

namespace {

// Answers by URL; records what was asked. Shared with the workers, hence the lock.
struct FakeSources {
    std::mutex mutex;
    std::map<std::string, std::string> bodies;
    std::vector<std::string> asked;

    void set(const std::string &url, std::string body)
    {
        std::lock_guard lock(mutex);
        bodies[url] = std::move(body);
    }
    bool wasAsked(const std::string &url)
    {
        std::lock_guard lock(mutex);
        return std::find(asked.begin(), asked.end(), url) != asked.end();
    }
    void forget()
    {
        std::lock_guard lock(mutex);
        asked.clear();
    }
};

} // namespace

class FeedTests : public WindowTest {
    Q_OBJECT

    std::shared_ptr<FakeSources> fake;
    std::shared_ptr<DateTime> now;
    std::vector<ql::engine::draws::DrawLine> history; // oldest first
    ql::engine::feed::Sources sources = ql::engine::config::defaultSources();

    QTimer *countdown() const { return find<QTimer>(QStringLiteral("时钟1")); }
    QLineEdit *nextCheck() const { return find<QLineEdit>(QStringLiteral("编辑框5")); }
    QLabel *lineLabel() const { return find<QLabel>(QStringLiteral("标签61")); }
    QSlider *chartSlider() const { return find<QSlider>(QStringLiteral("滑块条1")); }
    const ql::engine::analysis::TrendChart &chart() const
    {
        return find<ChartCanvas>(QStringLiteral("画板1"))->chart();
    }
    QPushButton *button(const QString &name) const { return find<QPushButton>(name); }
    void click(const QString &name) { QTest::mouseClick(button(name), Qt::LeftButton); }

    void publishLatest(std::size_t count)
    {
        std::vector<ql::engine::draws::DrawLine> newestFirst(
            history.begin(), history.begin() + static_cast<long>(count));
        std::reverse(newestFirst.begin(), newestFirst.end());
        const std::string latest = ql::drawsim::latestXml(LotteryKind::Chongqing, newestFirst);
        fake->set(ql::engine::feed::latestDrawUrl(LotteryKind::Chongqing, ql::engine::feed::CheckLine::Line1, sources),
            latest);
        fake->set(ql::engine::feed::latestDrawUrl(LotteryKind::Chongqing, ql::engine::feed::CheckLine::Line2, sources),
            latest);
    }

    std::vector<ql::engine::draws::DrawLine> jxHistory; // oldest first

    // Jiangxi's chart with its first `count` draws and the next as its latest draw.
    void publishJiangxi(std::size_t count)
    {
        auto lines = ql::engine::draws::readDrawFile(
            qEnvironmentVariable("QL_DATA_DIR").toStdString() + "/draws/jxssc-history.txt");
        QVERIFY(lines.ok());
        jxHistory.assign(lines->end() - 40, lines->end());
        fake->set(ql::engine::feed::chartUrl(LotteryKind::Jiangxi, "361", sources),
            ql::drawsim::chartPage(LotteryKind::Jiangxi, {jxHistory.begin(), jxHistory.begin() + count - 1}));
        fake->set(ql::engine::feed::latestDrawUrl(LotteryKind::Jiangxi, ql::engine::feed::CheckLine::Line1, sources),
            ql::drawsim::latestXml(LotteryKind::Jiangxi, {jxHistory[count - 1]}));
    }

    void pickLottery(int index)
    {
        auto *lottery = find<QComboBox>(QStringLiteral("彩种组合框"));
        lottery->setFocus();
        QTest::keyClick(lottery, index == 1 ? Qt::Key_Down : Qt::Key_Up); // a pick by the user
        QCOMPARE(lottery->currentIndex(), index);
        QTRY_VERIFY(button(QStringLiteral("手动更新开奖记录"))->isEnabled());
    }

    QLabel *loadProblem() const { return find<QLabel>(QStringLiteral("导入说明标签")); }

private slots:
    void init()
    {
        auto lines = ql::engine::draws::readDrawFile(
            qEnvironmentVariable("QL_DATA_DIR").toStdString() + "/draws/cqssc-history.txt");
        QVERIFY(lines.ok());
        history.assign(lines->end() - 40, lines->end());
        fake = std::make_shared<FakeSources>();
        // The chart lists the first 30 of the 40; the latest-draw list then adds the 31st.
        fake->set(ql::engine::feed::chartUrl(LotteryKind::Chongqing, "361", sources),
            ql::drawsim::chartPage(LotteryKind::Chongqing, {history.begin(), history.begin() + 30}));
        publishLatest(31);
        now = std::make_shared<DateTime>(DateTime {2015, 2, 10, 10, 27, 41});

        Services services;
        services.clock = [n = now] { return *n; };
        services.fetchers = [f = fake](const std::atomic<bool> *, std::chrono::milliseconds) {
            return [f](const std::string &url) {
                std::lock_guard lock(f->mutex);
                f->asked.push_back(url);
                auto it = f->bodies.find(url);
                return it == f->bodies.end() ? ql::engine::feed::FetchAnswer::failed(url + ": connection refused")
                                             : ql::engine::feed::FetchAnswer(it->second);
            };
        };
        enterWindow(services);
    }

    void cleanup() { closeWindow(); }

    void startupLoadFillsTheTableAndStartsTheCountdown()
    {
        QCOMPARE(session->draws().drawCount(), 31u);
        QCOMPARE(session->draws().newestIssue(), history[30].first);
        QCOMPARE(nextCheck()->text(), QStringLiteral("2015年2月10日10时30分"));
        QCOMPARE(
            find<QComboBox>(QStringLiteral("计划开始期号1"))->currentText(), fromGbk(session->draws().issueAt(19)));
        QCOMPARE(
            find<QComboBox>(QStringLiteral("找公式期号组合框"))->currentText(), fromGbk(session->draws().issueAt(19)));
        QVERIFY(countdown()->isActive());
        QCOMPARE(countdown()->interval(), 1000);
        QTRY_COMPARE(find<QLabel>(QStringLiteral("时标签"))->text(), QStringLiteral("2：19"));
        QVERIFY(!find<QLabel>(QStringLiteral("标签58"))->isVisible());
        QCOMPARE(find<QLabel>(QStringLiteral("可过滤数标签"))->text(), QStringLiteral("31"));
        // The first import draws the chart at the newest draws.
        QCOMPARE(chartSlider()->maximum(), 31);
        QCOMPARE(chartSlider()->value(), 31);
        QCOMPARE(chart().points.back().issue, history[30].first);
    }

    void anExpiredCountdownChecksAndRetriesEverySixSeconds()
    {
        QSignalSpy popups(window.get(), &MainWindow::popupRequested);
        fake->forget();
        *now = DateTime {2015, 2, 10, 10, 30, 1};
        // Nothing new yet: the check looks again every 6 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(countdown()->interval() == 6000 && countdown()->isActive(), 5000);
        QVERIFY(fake->wasAsked(
            ql::engine::feed::latestDrawUrl(LotteryKind::Chongqing, ql::engine::feed::CheckLine::Line1, sources)));
        QCOMPARE(find<QLabel>(QStringLiteral("时标签"))->text(), QStringLiteral("刷新记录中"));
        QCOMPARE(session->draws().drawCount(), 31u);

        // The draw arrives; a new draw found at 10:31:30 with an adjustment of -30 checks next
        // at 10:39:30. On the shrink page no plan runs.
        find<QTabWidget>(QStringLiteral("选择夹2"))->setCurrentIndex(ShrinkTab);
        find<QLineEdit>(QStringLiteral("编辑框2"))->setText(QStringLiteral("-30"));
        chartSlider()->setValue(10);
        publishLatest(32);
        *now = DateTime {2015, 2, 10, 10, 31, 30};
        QTRY_COMPARE_WITH_TIMEOUT(session->draws().drawCount(), 32u, 10000);
        QCOMPARE(nextCheck()->text(), QStringLiteral("2015年2月10日10时39分30秒"));
        QCOMPARE(countdown()->interval(), 1000);
        QCOMPARE(find<QLabel>(QStringLiteral("可过滤数标签"))->text(), QStringLiteral("32"));
        // The chart went back to the newest draws, the new one included.
        QCOMPARE(chartSlider()->maximum(), 32);
        QCOMPARE(chartSlider()->value(), 32);
        QCOMPARE(chart().points.back().issue, history[31].first);
        QVERIFY(find<QPlainTextEdit>(QStringLiteral("结果编辑框"))->toPlainText().isEmpty());
        QVERIFY(messages->texts.isEmpty());
        // The new draw brings the popup, once.
        QCOMPARE(popups.count(), 1);
    }

    void testLineReadsTheChongqingLineAndAddsOnce()
    {
        find<QCheckBox>(QStringLiteral("使用备用线路检测最新开奖"))->setChecked(true);
        find<QTabWidget>(QStringLiteral("选择夹2"))->setCurrentIndex(PositionPlansTab);
        publishLatest(33);
        fake->forget();
        auto *grid = find<QTableView>(QStringLiteral("表格"))->model();
        QSignalSpy added(grid, &QAbstractItemModel::rowsInserted);
        // click() rather than a mouse click, which runs pending events: the progress text shows
        // until the answer is handled.
        button(QStringLiteral("测试线路开奖号按钮"))->click();
        QCOMPARE(lineLabel()->text(), QStringLiteral("备用线路检测中..."));
        button(QStringLiteral("测试线路开奖号按钮"))->click(); // a second check of the same draw
        const QString found
            = fromGbk(history[32].first) + QStringLiteral(" 【 ") + fromGbk(history[32].second) + QStringLiteral(" 】");
        QTRY_COMPARE(lineLabel()->text(), found);
        QTest::qWait(100); // the second check's answer, if it were to add the draw again
        QVERIFY(fake->wasAsked(
            ql::engine::feed::latestDrawUrl(LotteryKind::Chongqing, ql::engine::feed::CheckLine::Line2, sources)));
        QCOMPARE(added.count(), 1);
        QCOMPARE(session->draws().drawCount(), 32u);
        // The plan tab was shown: the plan ran for the new draw.
        QTRY_VERIFY(find<QPlainTextEdit>(QStringLiteral("结果编辑框"))
                        ->toPlainText()
                        .contains(QStringLiteral("开【") + fromGbk(history[32].second)));
    }

    void clockAdjustmentByHand()
    {
        nextCheck()->setText(QStringLiteral("2015年10月10日10时20分"));
        click(QStringLiteral("按钮7"));
        QCOMPARE(nextCheck()->text(), QStringLiteral("2015年10月10日10时20分"));
        find<QLineEdit>(QStringLiteral("编辑框2"))->setText(QStringLiteral("90"));
        click(QStringLiteral("按钮7"));
        click(QStringLiteral("按钮7")); // adds once more
        QCOMPARE(nextCheck()->text(), QStringLiteral("2015年10月10日10时23分"));
        nextCheck()->setText(QStringLiteral("下午三点"));
        click(QStringLiteral("按钮7"));
        QCOMPARE(messages->texts.size(), 1);
        // A refused adjustment keeps the check time: the countdown still counts to 10:23.
        *now = DateTime {2015, 10, 10, 10, 22, 0};
        QTRY_COMPARE(find<QLabel>(QStringLiteral("时标签"))->text(), QStringLiteral("1：0"));
    }

    void manualUpdateHidesTheGridWhileItLoads()
    {
        QSignalSpy popups(window.get(), &MainWindow::popupRequested);
        const auto picture = chart().operations;
        auto *update = button(QStringLiteral("手动更新开奖记录"));
        update->click(); // not a mouse click, which would run the load's answer at once
        QVERIFY(!update->isEnabled());
        QVERIFY(find<QLabel>(QStringLiteral("标签58"))->isVisible());
        QVERIFY(!find<QTableView>(QStringLiteral("表格"))->isVisible());
        // The draws stay until the load has brought their replacement.
        QCOMPARE(session->draws().drawCount(), 31u);
        QTRY_VERIFY(update->isEnabled());
        QVERIFY(find<QTableView>(QStringLiteral("表格"))->isVisible());
        QCOMPARE(session->draws().drawCount(), 31u);
        // The same newest draw again is no news: no popup, nor for edits of 编辑框5.
        QCOMPARE(popups.count(), 0);
        nextCheck()->setText(QStringLiteral("x"));
        QCOMPARE(popups.count(), 0);
        // A reload leaves the chart as it was.
        QCOMPARE(chartSlider()->value(), 31);
        QVERIFY(chart().operations == picture);

        // A reload that brings a newer draw of the lottery shown brings the popup.
        fake->set(ql::engine::feed::chartUrl(LotteryKind::Chongqing, "361", sources),
            ql::drawsim::chartPage(LotteryKind::Chongqing, {history.begin(), history.begin() + 32}));
        update->click();
        QTRY_COMPARE(session->draws().drawCount(), 32u);
        QTRY_VERIFY(update->isEnabled());
        QCOMPARE(popups.count(), 1);
        // The chart still shows the draws it showed: a reload does not redraw it.
        QVERIFY(chart().operations == picture);
        QCOMPARE(chart().points.back().issue, history[30].first);

        // With the popup switched off, a new draw asks for none.
        find<QCheckBox>(QStringLiteral("不显示开奖提示小窗口"))->setChecked(true);
        publishLatest(33);
        *now = DateTime {2015, 2, 10, 10, 30, 1};
        QTRY_COMPARE_WITH_TIMEOUT(session->draws().drawCount(), 33u, 10000);
        QCOMPARE(popups.count(), 1);
    }

    // A new history converts the search's start entry without replacing it: a typed issue stays
    // typed, while the plan panels start again from 最近20期.
    void aReloadKeepsTheSearchStartEntry()
    {
        auto *searchStart = find<QComboBox>(QStringLiteral("找公式期号组合框"));
        const QString typed = fromGbk(session->draws().issueAt(5));
        searchStart->setEditText(typed);
        auto *update = button(QStringLiteral("手动更新开奖记录"));
        update->click();
        QTRY_VERIFY(update->isEnabled());
        QCOMPARE(session->draws().drawCount(), 31u);
        QCOMPARE(searchStart->currentText(), typed);
        QCOMPARE(
            find<QComboBox>(QStringLiteral("计划开始期号1"))->currentText(), fromGbk(session->draws().issueAt(19)));
        // An entry of the list is converted for the new history, and stays what it was.
        searchStart->setEditText(QStringLiteral("最近40期"));
        update->click();
        QTRY_VERIFY(update->isEnabled());
        QCOMPARE(searchStart->currentText(), QString()); // 31 draws hold no 40th
    }

    void aSwitchOfLotteryFollowsItsScheduleAndIsNoNews()
    {
        publishJiangxi(20);
        QSignalSpy popups(window.get(), &MainWindow::popupRequested);
        // Chongqing's countdown runs to 00:45 when Jiangxi is picked at 00:41.
        *now = DateTime {2015, 2, 10, 0, 41, 0};
        pickLottery(1);
        // Jiangxi's first draw of the morning, 09:10, counted down to; the watcher looks at Jiangxi.
        QCOMPARE(session->draws().newestIssue(), jxHistory[19].first);
        QCOMPARE(nextCheck()->text(), QStringLiteral("2015年2月10日9时10分"));
        QTRY_COMPARE(find<QLabel>(QStringLiteral("时标签"))->text(), QStringLiteral("509：0"));
        QCOMPARE(popups.count(), 0);
        fake->forget();
        *now = DateTime {2015, 2, 10, 9, 10, 1};
        QTRY_VERIFY_WITH_TIMEOUT(fake->wasAsked(ql::engine::feed::latestDrawUrl(
                                     LotteryKind::Jiangxi, ql::engine::feed::CheckLine::Line1, sources)),
            5000);
        QCOMPARE(popups.count(), 0);
    }

    // A 手动更新 while the sources are down keeps every draw and the report over them, says
    // why on the records page, and the watcher goes on adding to the draws held.
    void aFailedUpdateKeepsTheDrawsAndTheWatcherGoesOn()
    {
        auto *report = find<QPlainTextEdit>(QStringLiteral("结果编辑框"));
        find<QTabWidget>(QStringLiteral("选择夹2"))->setCurrentIndex(PositionPlansTab);
        click(QStringLiteral("新测试开始计划按钮"));
        waitForPlanRuns();
        QTRY_VERIFY(!report->toPlainText().isEmpty());
        const QString before = report->toPlainText();
        const QString startIssue = find<QComboBox>(QStringLiteral("计划开始期号1"))->currentText();

        {
            std::lock_guard lock(fake->mutex);
            fake->bodies.clear(); // the stand-in stopped
        }
        click(QStringLiteral("手动更新开奖记录"));
        QTRY_VERIFY(button(QStringLiteral("手动更新开奖记录"))->isEnabled());
        QCOMPARE(session->draws().drawCount(), 31u);
        QCOMPARE(report->toPlainText(), before);
        QCOMPARE(find<QComboBox>(QStringLiteral("计划开始期号1"))->currentText(), startIssue);
        QVERIFY(find<QTableView>(QStringLiteral("表格"))->isVisible());
        QVERIFY(loadProblem()->isVisible());
        QCOMPARE(loadProblem()->text(),
            QStringLiteral("导入重庆时时彩开奖记录失败（没有取到开奖记录），保留原有的重庆时时彩开奖记录（31 期）。"));
        QVERIFY(loadProblem()->toolTip().contains(QStringLiteral("connection refused")));
        QVERIFY(messages->texts.isEmpty());
        // The countdown runs on for the draw after the newest held.
        QVERIFY(countdown()->isActive());
        // A check that gets no answer says why behind the line label.
        button(QStringLiteral("测试线路开奖号按钮"))->click();
        QTRY_VERIFY(lineLabel()->toolTip().contains(QStringLiteral("newlyopenlist.xml: connection refused")));

        // The stand-in is back: the next draw joins the 31, and the plan reruns over them.
        publishLatest(32);
        *now = DateTime {2015, 2, 10, 10, 30, 1};
        QTRY_COMPARE_WITH_TIMEOUT(session->draws().drawCount(), 32u, 10000);
        QTRY_VERIFY(report->toPlainText().contains(QStringLiteral("开【") + fromGbk(history[31].second)));
        QVERIFY(messages->texts.isEmpty());
        // A load that gets everything again says nothing of the last one.
        fake->set(ql::engine::feed::chartUrl(LotteryKind::Chongqing, "361", sources),
            ql::drawsim::chartPage(LotteryKind::Chongqing, {history.begin(), history.begin() + 32}));
        click(QStringLiteral("手动更新开奖记录"));
        QTRY_VERIFY(button(QStringLiteral("手动更新开奖记录"))->isEnabled());
        QVERIFY(!loadProblem()->isVisible());
        // The new history takes the report and its statistics with it.
        QVERIFY(report->toPlainText().isEmpty());
        QVERIFY(find<QLabel>(QStringLiteral("计划统计标签"))->text().isEmpty());
    }

    // A load short of its latest-draw file keeps the table; into an empty table it brings what
    // came, and says how much.
    void aShortLoadKeepsTheTableOrSaysHowManyCame()
    {
        {
            std::lock_guard lock(fake->mutex);
            fake->bodies.erase(
                ql::engine::feed::latestDrawUrl(LotteryKind::Chongqing, ql::engine::feed::CheckLine::Line1, sources));
        }
        click(QStringLiteral("手动更新开奖记录"));
        QTRY_VERIFY(button(QStringLiteral("手动更新开奖记录"))->isEnabled());
        QCOMPARE(session->draws().drawCount(), 31u);
        QVERIFY(loadProblem()->text().contains(QStringLiteral("只取到 30 期")));

        session->draws().replaceDraws({});
        click(QStringLiteral("手动更新开奖记录"));
        QTRY_VERIFY(button(QStringLiteral("手动更新开奖记录"))->isEnabled());
        QCOMPARE(session->draws().drawCount(), 30u);
        QCOMPARE(loadProblem()->text(), QStringLiteral("重庆时时彩的开奖记录没有取全：只取到 30 期。"));
        QVERIFY(loadProblem()->toolTip().contains(QStringLiteral("newlyopenlist.xml: connection refused")));
    }

    // A switch to a lottery whose sources fail goes back to the lottery held: the draws shown
    // are always those of the lottery shown, and the watcher looks for that one.
    void aFailedSwitchGoesBackToTheLotteryHeld()
    {
        pickLottery(1);
        QCOMPARE(find<QComboBox>(QStringLiteral("彩种组合框"))->currentIndex(), 0);
        QCOMPARE(session->draws().drawCount(), 31u);
        QVERIFY(loadProblem()->text().contains(QStringLiteral("保留原有的重庆时时彩开奖记录")));
        fake->forget();
        *now = DateTime {2015, 2, 10, 10, 30, 1};
        QTRY_VERIFY_WITH_TIMEOUT(fake->wasAsked(ql::engine::feed::latestDrawUrl(
                                     LotteryKind::Chongqing, ql::engine::feed::CheckLine::Line1, sources)),
            5000);
    }

    // 测试开奖 looks at the lottery shown: with Jiangxi loaded, Jiangxi's file, never Chongqing's
    // (whose issues are always higher and would be merged in as news).
    void theTestDrawChecksTheLotteryShown()
    {
        publishJiangxi(20);
        pickLottery(1);
        QCOMPARE(session->draws().newestIssue(), jxHistory[19].first);
        publishLatest(33);
        fake->set(ql::engine::feed::latestDrawUrl(LotteryKind::Jiangxi, ql::engine::feed::CheckLine::Line1, sources),
            ql::drawsim::latestXml(LotteryKind::Jiangxi, {jxHistory[20]}));
        fake->forget();
        button(QStringLiteral("测试线路开奖号按钮"))->click();
        QTRY_COMPARE(session->draws().drawCount(), 21u);
        QCOMPARE(session->draws().newestIssue(), jxHistory[20].first);
        QVERIFY(!fake->wasAsked(
            ql::engine::feed::latestDrawUrl(LotteryKind::Chongqing, ql::engine::feed::CheckLine::Line1, sources)));
    }

    // A latest-draw answer without a whole result adds nothing; the next check reads again.
    void aHalfReadDrawIsNotKept()
    {
        const auto line1
            = ql::engine::feed::latestDrawUrl(LotteryKind::Chongqing, ql::engine::feed::CheckLine::Line1, sources);
        fake->set(line1, ql::drawsim::latestXml(LotteryKind::Chongqing, {{history[31].first, "12"}}));
        button(QStringLiteral("测试线路开奖号按钮"))->click();
        QTRY_VERIFY(lineLabel()->text().startsWith(fromGbk(history[31].first)));
        QCOMPARE(session->draws().drawCount(), 31u);
        publishLatest(32);
        button(QStringLiteral("测试线路开奖号按钮"))->click();
        QTRY_COMPARE(session->draws().drawCount(), 32u);
        QCOMPARE(session->draws().resultAt(0), history[31].second);
    }

    // What the user set on 软件设定 is there again after a restart.
    void settingsOfTheSettingsPageSurviveARestart()
    {
        find<QCheckBox>(QStringLiteral("不显示开奖提示小窗口"))->setChecked(true);
        find<QCheckBox>(QStringLiteral("使用备用线路检测最新开奖"))->setChecked(true);
        find<QLineEdit>(QStringLiteral("读入开奖期数编辑框"))->setText(QStringLiteral("500"));
        find<QLineEdit>(QStringLiteral("编辑框2"))->setText(QStringLiteral("-30"));
        QTRY_VERIFY(!session->configWriter().busy());
        window.reset();
        session.reset();
        messages.reset(); // its handler goes before the next one is set

        Services services;
        services.clock = [n = now] { return *n; };
        services.fetchers = [](const std::atomic<bool> *, std::chrono::milliseconds) {
            return [](const std::string &) { return ql::engine::feed::FetchAnswer(); };
        };
        enterWindow(services);
        QVERIFY(find<QCheckBox>(QStringLiteral("不显示开奖提示小窗口"))->isChecked());
        QVERIFY(find<QCheckBox>(QStringLiteral("使用备用线路检测最新开奖"))->isChecked());
        QCOMPARE(find<QLineEdit>(QStringLiteral("读入开奖期数编辑框"))->text(), QStringLiteral("500"));
        QCOMPARE(find<QLineEdit>(QStringLiteral("编辑框2"))->text(), QStringLiteral("-30"));
        // The rest of qingluan.ini is as it was.
        QFile ini(homePath() + QStringLiteral("/qingluan.ini"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QVERIFY(ini.readAll().contains("[gateway]"));
    }

    void reimportLoadsChongqingWhateverIsSelected()
    {
        publishJiangxi(20);
        pickLottery(1);
        auto *lottery = find<QComboBox>(QStringLiteral("彩种组合框"));
        fake->forget();
        find<QLineEdit>(QStringLiteral("读入开奖期数编辑框"))->setText(QStringLiteral("abc"));
        click(QStringLiteral("开始重新导入开奖记录按钮"));
        QCOMPARE(lottery->currentIndex(), 0);
        QTRY_VERIFY(button(QStringLiteral("手动更新开奖记录"))->isEnabled());
        QVERIFY(fake->wasAsked(ql::engine::feed::chartUrl(LotteryKind::Chongqing, "abc", sources)));
    }
};

QTEST_MAIN(FeedTests)
#include "feed_tests.moc"
