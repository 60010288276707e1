// The draw feed in the window with a fake clock and fake sources: the start-up load, the
// countdown and its checks, the lines, the clock adjustment, manual updates, and what a new
// draw sets off.

#include "uitesthelpers.h"

#include "documents.h"
#include "config/programconfig.h"
#include "draws/drawfile.h"
#include "feed/sources.h"
#include "platform/paths.h"
#include "ui/common/qtext.h"
#include "ui/feed/feedcontroller.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/plantabs/planpanel.h"
#include "ui/results/resultpage.h"
#include "ui/settingspage/settingspage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QSignalSpy>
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

}  // namespace

class FeedTests : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<Session> session;
    std::unique_ptr<MainWindow> window;
    std::shared_ptr<FakeSources> fake;
    std::shared_ptr<DateTime> now;
    std::vector<ql::engine::draws::DrawLine> history;  // oldest first
    ql::engine::feed::Sources sources = ql::engine::config::defaultSources();

    FeedController *feed() { return window->feed(); }
    template <typename T>
    T *find(const QString &name) { return window->findChild<T *>(name); }

    void publishLatest(std::size_t count)
    {
        std::vector<ql::engine::draws::DrawLine> newestFirst(history.begin(), history.begin() + static_cast<long>(count));
        std::reverse(newestFirst.begin(), newestFirst.end());
        const std::string latest = ql::drawsim::latestXml(LotteryKind::Chongqing, newestFirst);
        fake->set(ql::engine::feed::latestDrawUrl(LotteryKind::Chongqing, ql::engine::feed::CheckLine::Line1, sources), latest);
        fake->set(ql::engine::feed::latestDrawUrl(LotteryKind::Chongqing, ql::engine::feed::CheckLine::Line2, sources), latest);
    }

private slots:
    void init()
    {
        auto lines = ql::engine::draws::readDrawFile(qEnvironmentVariable("QL_DATA_DIR").toStdString()
                                                     + "/draws/cqssc-history.txt");
        QVERIFY(lines.ok());
        history.assign(lines->end() - 40, lines->end());
        fake = std::make_shared<FakeSources>();
        // The chart lists the first 30 of the 40; the latest-draw list then adds the 31st.
        fake->set(ql::engine::feed::chartUrl(LotteryKind::Chongqing, "361", sources),
                  ql::drawsim::chartPage(LotteryKind::Chongqing, {history.begin(), history.begin() + 30}));
        publishLatest(31);
        now = std::make_shared<DateTime>(DateTime{2015, 2, 10, 10, 27, 41});

        MainWindow::Services services;
        services.clock = [n = now] { return *n; };
        services.fetchers = [f = fake](const std::atomic<bool> *) {
            return [f](const std::string &url) {
                std::lock_guard lock(f->mutex);
                f->asked.push_back(url);
                auto it = f->bodies.find(url);
                return it == f->bodies.end() ? std::string() : it->second;
            };
        };
        home = std::make_unique<QTemporaryDir>();
        session = std::make_unique<Session>(ql::platform::resolveProgramPaths(home->path()));
        window.reset(enterMainWindow(*session, services));
        QVERIFY(window);
    }

    void cleanup()
    {
        window.reset();
        session.reset();
        home.reset();
    }

    void startupLoadFillsTheTableAndStartsTheCountdown()
    {
        QCOMPARE(session->draws().drawCount(), 31u);
        QCOMPARE(session->draws().newestIssue(), history[30].first);
        QCOMPARE(find<QLineEdit>(QStringLiteral("编辑框5"))->text(), QStringLiteral("2015年2月10日10时30分"));
        QCOMPARE(window->planPanel(0)->startIssue()->currentText(), fromGbk(session->draws().issueAt(19)));
        QVERIFY(feed()->countdown()->isActive());
        QCOMPARE(feed()->countdown()->interval(), 1000);
        QVERIFY(waitFor([&] { return find<QLabel>(QStringLiteral("时标签"))->text() == QStringLiteral("2：19"); }, 3000));
        QVERIFY(!find<QLabel>(QStringLiteral("标签58"))->isVisible());
    }

    void anExpiredCountdownChecksAndRetriesEverySixSeconds()
    {
        MessageLog messages;
        fake->forget();
        *now = DateTime{2015, 2, 10, 10, 30, 1};
        // Nothing new yet: the check looks again every 6 seconds.
        QVERIFY(waitFor([&] { return feed()->countdown()->interval() == 6000 && feed()->countdown()->isActive(); }, 5000));
        QVERIFY(fake->wasAsked(ql::engine::feed::latestDrawUrl(LotteryKind::Chongqing, ql::engine::feed::CheckLine::Line1, sources)));
        QCOMPARE(find<QLabel>(QStringLiteral("时标签"))->text(), QStringLiteral("刷新记录中"));
        QCOMPARE(session->draws().drawCount(), 31u);

        // The draw arrives; a new draw found at 10:31:30 with an adjustment of -30 checks next
        // at 10:39:30. On the shrink page no plan runs.
        window->upperTabs()->setCurrentIndex(3);
        window->settingsPage()->adjustment()->setText(QStringLiteral("-30"));
        publishLatest(32);
        *now = DateTime{2015, 2, 10, 10, 31, 30};
        QVERIFY(waitFor([&] { return session->draws().drawCount() == 32u; }, 10000));
        QCOMPARE(find<QLineEdit>(QStringLiteral("编辑框5"))->text(), QStringLiteral("2015年2月10日10时39分30秒"));
        QCOMPARE(feed()->countdown()->interval(), 1000);
        QVERIFY(window->resultPage()->report().isEmpty());
        QVERIFY(messages.texts.isEmpty());
    }

    void testLineReadsTheChongqingLineAndAddsOnce()
    {
        auto *lottery = find<QComboBox>(QStringLiteral("彩种组合框"));
        lottery->setCurrentIndex(1);  // Jiangxi shown, but the test button looks at Chongqing
        window->settingsPage()->useLine2()->setChecked(true);
        window->upperTabs()->setCurrentIndex(0);
        publishLatest(33);
        fake->forget();
        QSignalSpy added(feed(), &FeedController::newDrawAdded);
        window->settingsPage()->testLineButton()->click();
        QCOMPARE(window->settingsPage()->lineLabel()->text(), QStringLiteral("备用线路检测中..."));
        window->settingsPage()->testLineButton()->click();  // a second check of the same draw
        QVERIFY(waitFor([&] { return !feed()->checking(); }));
        QVERIFY(fake->wasAsked(ql::engine::feed::latestDrawUrl(LotteryKind::Chongqing, ql::engine::feed::CheckLine::Line2, sources)));
        QCOMPARE(added.count(), 1);
        QCOMPARE(session->draws().drawCount(), 32u);
        QCOMPARE(window->settingsPage()->lineLabel()->text(),
                 fromGbk(history[32].first) + QStringLiteral(" 【 ") + fromGbk(history[32].second) + QStringLiteral(" 】"));
        // The plan tab was shown: the plan ran for the new draw.
        QVERIFY(window->resultPage()->report().contains(QStringLiteral("开【") + fromGbk(history[32].second)));
    }

    void clockAdjustmentByHand()
    {
        MessageLog messages;
        auto *box = find<QLineEdit>(QStringLiteral("编辑框5"));
        box->setText(QStringLiteral("2015年10月10日10时20分"));
        window->settingsPage()->applyAdjustmentButton()->click();
        QCOMPARE(box->text(), QStringLiteral("2015年10月10日10时20分"));
        QCOMPARE(*feed()->nextCheckTime(), (DateTime{2015, 10, 10, 10, 20, 0}));
        window->settingsPage()->adjustment()->setText(QStringLiteral("90"));
        window->settingsPage()->applyAdjustmentButton()->click();
        window->settingsPage()->applyAdjustmentButton()->click();  // adds once more
        QCOMPARE(box->text(), QStringLiteral("2015年10月10日10时23分"));
        box->setText(QStringLiteral("下午三点"));
        window->settingsPage()->applyAdjustmentButton()->click();
        QCOMPARE(messages.texts.size(), 1);
        QCOMPARE(*feed()->nextCheckTime(), (DateTime{2015, 10, 10, 10, 23, 0}));
    }

    void manualUpdateHidesTheGridWhileItLoads()
    {
        QSignalSpy popups(feed(), &FeedController::popupRequested);
        auto *update = find<QPushButton>(QStringLiteral("手动更新开奖记录"));
        update->click();
        QVERIFY(!update->isEnabled());
        QVERIFY(find<QLabel>(QStringLiteral("标签58"))->isVisible());
        QVERIFY(!find<QTableView>(QStringLiteral("表格"))->isVisible());
        QCOMPARE(session->draws().drawCount(), 0u);
        QVERIFY(waitFor([&] { return !feed()->loading(); }));
        QVERIFY(update->isEnabled());
        QVERIFY(find<QTableView>(QStringLiteral("表格"))->isVisible());
        QCOMPARE(session->draws().drawCount(), 31u);
        QCOMPARE(popups.count(), 1);  // the load wrote the next check time

        // With the popup switched off, no change of 编辑框5 asks for it.
        window->settingsPage()->noPopup()->setChecked(true);
        find<QLineEdit>(QStringLiteral("编辑框5"))->setText(QStringLiteral("x"));
        QCOMPARE(popups.count(), 1);
    }

    void reimportLoadsChongqingWhateverIsSelected()
    {
        auto *lottery = find<QComboBox>(QStringLiteral("彩种组合框"));
        lottery->setCurrentIndex(1);
        fake->forget();
        window->settingsPage()->recordCount()->setText(QStringLiteral("abc"));
        window->settingsPage()->reimportButton()->click();
        QCOMPARE(lottery->currentIndex(), 0);
        QVERIFY(waitFor([&] { return !feed()->loading(); }));
        QVERIFY(fake->wasAsked(ql::engine::feed::chartUrl(LotteryKind::Chongqing, "abc", sources)));
    }
};

QTEST_MAIN(FeedTests)
#include "feed_tests.moc"
