// A draw source that accepts connections and never answers: the window keeps serving events
// while the start-up load, a manual update and a new-draw check wait on it, none of that
// waiting sits on Qt's global thread pool (which painting uses), and the start-up load gives
// up after its time budget and says which source it waits for.

#include "silentserver.h"
#include "windowtest.h"

#include "ui/mainwindow/tabs.h"

#include "ui/common/qtext.h"
#include "ui/plantabs/planrunner.h"

#include "net/feedfetcher.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <memory>

namespace {

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget *w) { w->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

class HangTests : public WindowTest {
    Q_OBJECT

    std::unique_ptr<testservers::SilentServer> silent;
    std::shared_ptr<std::atomic<bool>> hang;

    // Every source of the feed at the silent server; fetches go out over HTTP while `hang` is
    // set, and answer nothing at once before.
    ql::ui::Services hangingServices()
    {
        const std::string base = "http://127.0.0.1:" + std::to_string(silent->port());
        QFile ini(homePath() + QStringLiteral("/qingluan.ini"));
        if (!ini.open(QIODevice::WriteOnly))
            qFatal("cannot write qingluan.ini");
        const std::string text = "[sources]\nchart=" + base + "\nsite1_history=" + base + "\nsite1_main=" + base
            + "\nsite2=" + base + "\nvideo=" + base + "\n[gateway]\nurl=" + gatewayUrl.toStdString() + "\n";
        ini.write(text.data(), static_cast<qint64>(text.size()));
        ini.close();
        ql::ui::Services services = ql::ui::Services::real();
        services.fetchers
            = [h = hang, real = services.fetchers](const std::atomic<bool> *cancel, std::chrono::milliseconds budget) {
                  return h->load()
                      ? real(cancel, budget)
                      : ql::engine::feed::Fetcher([](const std::string &) { return ql::engine::feed::FetchAnswer(); });
              };
        return services;
    }

    // The UI thread keeps working: a fast timer keeps firing and `w` is repainted on request,
    // while no blocking work occupies the pool that painting shares.
    void verifyResponsive(QWidget *w)
    {
        // Painting borrows the pool for a moment; blocking work would hold it for seconds.
        QTRY_COMPARE_WITH_TIMEOUT(QThreadPool::globalInstance()->activeThreadCount(), 0, 1000);
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
        timer.start(10);
        PaintCounter counter(w);
        w->update();
        QTest::qWait(1000);
        // A frozen window would manage none or one; this bounds liveness, not speed.
        QVERIFY2(ticks >= 20, qPrintable(QString::number(ticks)));
        QVERIFY(counter.paints > 0);
        // Painting borrows the pool for a moment; blocking work would hold it for seconds.
        QTRY_COMPARE_WITH_TIMEOUT(QThreadPool::globalInstance()->activeThreadCount(), 0, 1000);
    }

private slots:
    void init()
    {
        silent = std::make_unique<testservers::SilentServer>();
        hang = std::make_shared<std::atomic<bool>>(false);
    }

    void cleanup()
    {
        closeWindow();
        silent.reset();
        gatewayUrl = kNoGateway;
    }

    void theStartUpLoadWaitsVisiblyAndGivesUp()
    {
        hang->store(true);
        startWindow(hangingServices());
        QTRY_VERIFY(startWindowShown());
        auto *status = find<QLabel>(QStringLiteral("开始状态标签"), startWindowShown());
        // The status keeps its fixed text; the source it waits for is behind it, one click away.
        QTRY_VERIFY(status->toolTip().contains(QStringLiteral("127.0.0.1:%1").arg(silent->port())));
        QCOMPARE(status->text(), QStringLiteral("正在导入开奖记录...."));
        verifyResponsive(startWindowShown());
        // One request's time limit (20 s) for the whole history stage, not one per file: the
        // silent host is not asked again.
        QTRY_COMPARE_WITH_TIMEOUT(status->text(), QStringLiteral("初始化完成，请登陆"), 35000);
        QVERIFY(find<QPushButton>(QStringLiteral("免费登陆开始使用"), startWindowShown())->isEnabled());
    }

    void aGatewayThatNeverAnswersIsGivenUp()
    {
        gatewayUrl = QStringLiteral("http://127.0.0.1:%1").arg(silent->port());
        startWindow(hangingServices());
        QTRY_VERIFY(startWindowShown());
        auto *status = find<QLabel>(QStringLiteral("开始状态标签"), startWindowShown());
        QTRY_COMPARE(status->text(), QStringLiteral("正在读入数据中..."));
        verifyResponsive(startWindowShown());
        // The gateway's reads together get a few seconds; then the start goes on without them.
        QTRY_COMPARE_WITH_TIMEOUT(status->text(), QStringLiteral("初始化完成，请登陆"), 20000);
    }

    void closingTheStartWindowWhileItWaitsEndsAtOnce()
    {
        hang->store(true);
        startWindow(hangingServices());
        QTRY_VERIFY(startWindowShown());
        auto *status = find<QLabel>(QStringLiteral("开始状态标签"), startWindowShown());
        QTRY_VERIFY(status->toolTip().contains(QStringLiteral("127.0.0.1")));
        startWindowShown()->close();
        QCOMPARE(entered, std::optional<bool>(false));
    }

    void aManualUpdateAndACheckLeaveTheWindowResponsive()
    {
        enterWindow(hangingServices());
        QVERIFY(!QTest::currentTestFailed());
        hang->store(true);
        QTest::mouseClick(find<QPushButton>(QStringLiteral("手动更新开奖记录")), Qt::LeftButton);
        verifyResponsive(window.get());
        QVERIFY(!find<QPushButton>(QStringLiteral("手动更新开奖记录"))->isEnabled());

        QTest::mouseClick(find<QPushButton>(QStringLiteral("测试线路开奖号按钮")), Qt::LeftButton);
        QCOMPARE(find<QLabel>(QStringLiteral("标签61"))->text(), QStringLiteral("正常线路检测中..."));
        verifyResponsive(window.get());
    }

    // The longest formula the panel takes, over the whole bundled history: the window keeps
    // serving while it is walked, and a newer run takes the older one's place.
    void aLongPlanRunLeavesTheWindowResponsiveAndANewerRunWins()
    {
        enterWindow();
        QVERIFY(!QTest::currentTestFailed());
        fillDraws(QStringLiteral("cqssc-history.txt"), 100000);
        find<QTabWidget>(QStringLiteral("选择夹2"))->setCurrentIndex(ql::ui::PositionPlansTab);
        // From the oldest draw that has one before it: the whole history.
        const auto &draws = session->draws();
        find<QComboBox>(QStringLiteral("计划开始期号1"))
            ->setEditText(QString::fromStdString(draws.issueAt(static_cast<long long>(draws.drawCount()) - 2)));
        auto *formula = find<QComboBox>(QStringLiteral("使用公式1"));
        // The slowest shape found for the compiled formulas: a flat run over all five letters
        // (about 0.4 s for the whole history on the 2-core test machine).
        QString longFormula = QStringLiteral("A");
        while (longFormula.size() + 10 <= 16384)
            longFormula += QStringLiteral("+B*C-D/E-A");
        formula->setEditText(longFormula);
        auto *runner = find<ql::ui::PlanRunner>(QStringLiteral("planRunner"));
        int finished = 0;
        connect(runner, &ql::ui::PlanRunner::finished, this, [&finished] { ++finished; });

        int ticksWhileRunning = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&] { ticksWhileRunning += runner->running() ? 1 : 0; });
        timer.start(10);
        QTest::mouseClick(find<QPushButton>(QStringLiteral("新测试开始计划按钮")), Qt::LeftButton);
        QVERIFY(runner->running());
        QTRY_VERIFY_WITH_TIMEOUT(ticksWhileRunning >= 5 || !runner->running(), 10000);
        // The run takes many ticks; a frozen window would count none.
        QVERIFY2(ticksWhileRunning >= 5, qPrintable(QString::number(ticksWhileRunning)));

        formula->setEditText(QStringLiteral("A+1"));
        QTest::mouseClick(find<QPushButton>(QStringLiteral("新测试开始计划按钮")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!runner->running(), 60000);
        QCOMPARE(finished, 1);
        const auto stored = session->store().readPlanSettings(ql::ui::toGbk(QStringLiteral("定位计划")));
        QCOMPARE(stored->formula, std::string("A+1"));
        QVERIFY(find<QPlainTextEdit>(QStringLiteral("结果编辑框"))->toPlainText().contains(QStringLiteral("未开")));
    }
};

QTEST_MAIN(HangTests)
#include "hang_tests.moc"
