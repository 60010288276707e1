// The browser boxes with real web views against the real servers on 127.0.0.1: the betting
// calculator computes a plan, the platform window shows the page of the gateway's 平台 record,
// guarded boxes keep right clicks from their pages (an unguarded one does not), and the
// live-draw page follows a new draw by itself.

#include "drawsimprocess.h"
#include "gatewayprocess.h"
#include "windowtest.h"

#include "ui/browser/browserbox.h"
#include "ui/startwindow/startwindow.h"

#include "text/datetime.h"

#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

using ql::ui::BrowserBox;

// Stands in for the system's web browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

class BrowserWindowTests : public WindowTest {
    Q_OBJECT

    QTemporaryDir serverDir;
    std::unique_ptr<GatewayProcess> gateway;
    std::unique_ptr<DrawSimProcess> sim;

    QWidget *topLevel(const QString &name) const
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible())
                return w;
        return nullptr;
    }

    // The value of `script` run in the page (bounded wait for the answer).
    static QVariant run(BrowserBox *box, const QString &script)
    {
        auto answer = std::make_shared<std::optional<QVariant>>();
        box->view()->page()->runJavaScript(script, [answer](const QVariant &v) { *answer = v; });
        for (int i = 0; i < 200 && !*answer; ++i)
            QTest::qWait(50);
        return answer->value_or(QVariant(QStringLiteral("<no answer>")));
    }

    // Records what mouse buttons and context menus reach the page.
    static void listen(BrowserBox *box)
    {
        run(box,
            QStringLiteral("window.heard = {down: [], menus: 0};"
                           "document.addEventListener('mousedown', function (e) { heard.down.push(e.button); });"
                           "document.addEventListener('contextmenu', function () { heard.menus++; }); true"));
    }
    static QString heard(BrowserBox *box)
    {
        return run(box, QStringLiteral("heard.down.join(',') + '/' + heard.menus")).toString();
    }

    // A right click, then a left one to know that the page has had its events.
    static void rightThenLeft(BrowserBox *box)
    {
        QWidget *render = box->view()->focusProxy();
        QVERIFY(render);
        QTest::mouseClick(render, Qt::RightButton, {}, QPoint(40, 40));
        QTest::mouseClick(render, Qt::LeftButton, {}, QPoint(40, 40));
    }

    // What the screen shows of `w` (web content included) when QL_SCREENSHOT_DIR is set.
    static void shoot(QWidget *w, const QString &name)
    {
        const QString dir = qEnvironmentVariable("QL_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        w->screen()->grabWindow(w->winId()).save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    // Waits until the box shows the page at `path` in full and has said so. The start may have
    // given the box another page a moment before, so the page itself is asked.
    static void waitShown(BrowserBox *box, QSignalSpy &spy, const QString &path)
    {
        QTRY_VERIFY_WITH_TIMEOUT(box->view(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(run(box, QStringLiteral("location.pathname + ' ' + document.readyState")).toString(),
            path + QStringLiteral(" complete"), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(spy.count() > 0, 30000);
        // The finish of this very page, not of one before it, has been handled.
        QTest::qWait(200);
    }

    static void waitLoaded(BrowserBox *box, QSignalSpy &spy)
    {
        QTRY_VERIFY_WITH_TIMEOUT(spy.count() > 0, 30000);
        QVERIFY(box->view());
        QVERIFY(spy.last().at(0).toBool());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(GatewayProcess::available());
        gateway = std::make_unique<GatewayProcess>(serverDir.filePath(QStringLiteral("g.sqlite")).toStdString());
        QVERIFY2(gateway->started(), "qingluan-gateway did not start");
    }

    void init()
    {
        // 10:09:45: the next Chongqing draw is due fifteen seconds later.
        sim = std::make_unique<DrawSimProcess>(std::vector<std::string> {
            "--cq", DrawSimProcess::dataFile("cqssc-history.txt"), "--mode", "live", "--now", "20261212100945"});
        QVERIFY2(sim->started(), "qingluan-drawsim did not start");
        QFile ini(homePath() + QStringLiteral("/qingluan.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        const std::string g = gateway->baseUrl();
        gatewayUrl = QString::fromStdString(g);
        const std::string d = sim->baseUrl();
        const std::string text = "[sources]\nchart=" + d + "\nsite1_history=" + d + "\nsite1_main=" + d + "\nsite2=" + d
            + "\nvideo=" + d + "\n[gateway]\nurl=" + g + "\nsite_url=" + g + "\n[pages]\ncalculator=" + g + "\n";
        ini.write(text.data(), static_cast<qint64>(text.size()));
        ini.close();
        const QString test = QString::fromLatin1(QTest::currentTestFunction());
        if (test == QStringLiteral("liveDrawPageAndPopupFollowANewDraw")) {
            // The draws from the stand-in, on a clock that runs from its own start.
            ql::ui::Services services = ql::ui::Services::real();
            auto timer = std::make_shared<QElapsedTimer>();
            timer->start();
            services.clock = [timer] {
                return ql::engine::text::addSeconds(
                    ql::engine::text::DateTime {2026, 12, 12, 10, 9, 45}, timer->elapsed() / 1000);
            };
            enterWindow(services);
        } else if (test != QStringLiteral("startWindowShowsItsThreePagesGuarded")) {
            enterWindow();
        }
    }

    void cleanup()
    {
        closeWindow();
        sim.reset();
    }

    void startWindowShowsItsThreePagesGuarded()
    {
        startWindow();
        auto *start = qobject_cast<ql::ui::StartWindow *>(startWindowShown());
        QVERIFY(start);
        // Once the start is through, nothing else gives the boxes pages.
        QTRY_VERIFY_WITH_TIMEOUT(find<QPushButton>(QStringLiteral("免费登陆开始使用"), start)->isEnabled(), 30000);
        const QString g = QString::fromStdString(gateway->baseUrl());
        std::vector<std::unique_ptr<QSignalSpy>> loads;
        std::vector<BrowserBox *> boxes;
        for (int i = 1; i <= 3; ++i) {
            boxes.push_back(find<BrowserBox>(QStringLiteral("超文本浏览框%1").arg(i), start));
            loads.push_back(std::make_unique<QSignalSpy>(boxes.back(), &BrowserBox::downloadFinished));
        }
        // The AD record's four pages; the fourth is the main window's.
        const QStringList paths {QStringLiteral("/start/guide.html"), QStringLiteral("/start/notice.html"),
            QStringLiteral("/platform/help.html"), QStringLiteral("/adsupport/index.html")};
        QStringList pages;
        for (const QString &path : paths)
            pages << g + path;
        start->setPageAddresses(pages);
        for (std::size_t i = 0; i < boxes.size(); ++i)
            waitShown(boxes[i], *loads[i], paths[static_cast<qsizetype>(i)]);
        QVERIFY(QTest::qWaitForWindowExposed(start));
        QTest::qWait(300);
        shoot(start, QStringLiteral("startwindow"));
        for (BrowserBox *box : boxes) {
            listen(box);
            rightThenLeft(box);
            QTRY_COMPARE(heard(box), QStringLiteral("0/0"));
        }
    }

    void newWindowLinksGoToTheSystemBrowserOnlyForTheWeb()
    {
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        const auto unset = qScopeGuard([] {
            QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
            QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        });
        window->show();
        auto *box = find<BrowserBox>(QStringLiteral("超文本浏览框3"));
        QSignalSpy loaded(box, &BrowserBox::downloadFinished);
        window->setStartPageAddress(QString::fromStdString(gateway->baseUrl()) + QStringLiteral("/start/guide.html"));
        waitShown(box, loaded, QStringLiteral("/start/guide.html"));
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));

        // A page-wide link into a new window, clicked: the system's browser gets it, the box
        // stays where it was.
        auto pageWideLink = [box](const QString &href) {
            run(box,
                QStringLiteral("document.body.innerHTML = '<a target=\"_blank\" href=\"") + href
                    + QStringLiteral("\" style=\"display:block;width:100%;height:2000px\">x</a>'; true"));
        };
        pageWideLink(QStringLiteral("http://127.0.0.1:9/elsewhere.html"));
        QTest::mouseClick(box->view()->focusProxy(), Qt::LeftButton, {}, QPoint(40, 40));
        QTRY_COMPARE(catcher.opened, QList<QUrl> {QUrl(QStringLiteral("http://127.0.0.1:9/elsewhere.html"))});
        QCOMPARE(box->view()->url().path(), QStringLiteral("/start/guide.html"));

        // Not a web address: nothing is opened, in the box or outside.
        pageWideLink(QStringLiteral("file:///etc/passwd"));
        QTest::mouseClick(box->view()->focusProxy(), Qt::LeftButton, {}, QPoint(40, 40));
        QTest::qWait(500);
        QCOMPARE(catcher.opened.size(), 1);
        box->navigate(QStringLiteral("file:///etc/passwd"));
        QTest::qWait(500);
        QCOMPARE(box->view()->url().scheme(), QStringLiteral("about"));
    }

    void calculatorComputesADoublingPlanAndKeepsRightClicks()
    {
        window->show();
        QTest::mouseClick(find<QPushButton>(QStringLiteral("倍投工具")), Qt::LeftButton);
        QWidget *calculator = topLevel(QStringLiteral("CalculatorWindow"));
        QVERIFY(calculator);
        QCOMPARE(calculator->windowTitle(), QStringLiteral("青鸾计划通倍投计算器"));
        QCOMPARE(calculator->size(), QSize(1027, 533));
        auto *box = find<BrowserBox>(QStringLiteral("超文本浏览框1"), calculator);
        QSignalSpy loaded(box, &BrowserBox::downloadFinished);
        QCOMPARE(box->geometry(), QRect(-6, -162, 1008, 633));
        waitLoaded(box, loaded);
        QVERIFY(QTest::qWaitForWindowExposed(calculator));
        QCOMPARE(box->view()->url().path(), QStringLiteral("/tools/calculator/index.php"));

        // An even-money bet of 1 with a profit of 1: each period doubles the last.
        const QString plan = run(box,
            QStringLiteral("(function () {"
                           "  function set(id, v) { document.getElementById(id).value = v; }"
                           "  set('stake', '1'); set('prize', '2'); set('bets', '1'); set('periods', '5');"
                           "  set('start', '1'); set('ceiling', '10000'); set('profit', '1');"
                           "  document.getElementById('byProfit').checked = true;"
                           "  document.getElementById('form').requestSubmit();"
                           "  return Array.from(document.querySelectorAll('#plan tbody tr'))"
                           "    .map(function (r) { return r.cells[1].textContent + ':' + r.cells[3].textContent; })"
                           "    .join(' ');"
                           "})()"))
                                 .toString();
        QCOMPARE(plan, QStringLiteral("1:1.00 2:3.00 4:7.00 8:15.00 16:31.00"));
        QTest::qWait(300);
        shoot(calculator, QStringLiteral("calculator"));

        listen(box);
        rightThenLeft(box);
        QTRY_COMPARE(heard(box), QStringLiteral("0/0"));
        QVERIFY(!QApplication::activePopupWidget());
    }

    void platformShowsTheRecordsPages()
    {
        window->show();
        QTest::mouseClick(find<QPushButton>(QStringLiteral("进入推荐购彩平台")), Qt::LeftButton);
        QWidget *platform = topLevel(QStringLiteral("PlatformWindow"));
        QVERIFY(platform);
        auto *box = find<BrowserBox>(QStringLiteral("超文本浏览框1"), platform);
        QSignalSpy loaded(box, &BrowserBox::downloadFinished);
        QTRY_COMPARE_WITH_TIMEOUT(find<QLineEdit>(QStringLiteral("编辑框1"), platform)->text(),
            QStringLiteral("本平台为演示页面，只作测试，不接受任何投注。"), 15000);
        waitLoaded(box, loaded);
        QCOMPARE(box->view()->url().path(), QStringLiteral("/platform/index.html"));
        QTRY_COMPARE(box->view()->title(), QStringLiteral("购彩平台（演示）"));
        // A finished page shows as an empty bar.
        QCOMPARE(find<QProgressBar>(QStringLiteral("进度条1"), platform)->value(), 0);
        QVERIFY(QTest::qWaitForWindowExposed(platform));
        QTest::qWait(300);
        shoot(platform, QStringLiteral("platform"));

        // Guarded on its finished page.
        listen(box);
        rightThenLeft(box);
        QTRY_COMPARE(heard(box), QStringLiteral("0/0"));

        QTest::mouseClick(find<QPushButton>(QStringLiteral("按钮1"), platform), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(box->view()->title(), QStringLiteral("注册新用户帐号（演示）"), 15000);
        QTest::mouseClick(find<QPushButton>(QStringLiteral("按钮5"), platform), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(box->view()->title(), QStringLiteral("购彩平台（演示）"), 15000);
    }

    void liveDrawPageAndPopupFollowANewDraw()
    {
        window->show();
        auto *live = find<BrowserBox>(QStringLiteral("超文本浏览框1"));
        // The start-up load pointed it at the stand-in's Chongqing page.
        QTRY_VERIFY_WITH_TIMEOUT(live->view() && !live->view()->title().isEmpty(), 30000);
        const QString issueScript = QStringLiteral("document.getElementById('issue').textContent");
        QTRY_COMPARE_WITH_TIMEOUT(run(live, issueScript).toString(), QStringLiteral("20261212024"), 15000);

        // Right clicks reach this page: the guard of the other boxes is what keeps them out.
        listen(live);
        rightThenLeft(live);
        QTRY_COMPARE(heard(live).left(3), QStringLiteral("2,0"));
        if (QWidget *menu = QApplication::activePopupWidget())
            menu->close();

        // Draw 025 comes out at 10:10:00; the page shows it without being told, and the watcher's
        // check a second later brings the popup with it.
        QTRY_COMPARE_WITH_TIMEOUT(run(live, issueScript).toString(), QStringLiteral("20261212025"), 40000);
        QTRY_VERIFY_WITH_TIMEOUT(topLevel(QStringLiteral("DrawPopup")), 20000);
        QWidget *popup = topLevel(QStringLiteral("DrawPopup"));
        QTRY_COMPARE(find<QLabel>(QStringLiteral("标签6"), popup)->text(), QStringLiteral("第20261212025期"));
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        shoot(popup, QStringLiteral("popup-live"));
        // Six seconds later it has gone by itself.
        QTRY_VERIFY_WITH_TIMEOUT(!topLevel(QStringLiteral("DrawPopup")), 10000);

        // 刷新视频 loads it anew.
        QSignalSpy loaded(live, &BrowserBox::downloadFinished);
        QTest::mouseClick(find<QPushButton>(QStringLiteral("手动刷新实时开奖视频")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(loaded.count() > 0, 15000);
    }

    void mainWindowPagesShowTheGatewaysPagesGuarded()
    {
        window->show();
        const QString g = QString::fromStdString(gateway->baseUrl());
        auto *startPage = find<BrowserBox>(QStringLiteral("超文本浏览框3"));
        QSignalSpy homeLoaded(startPage, &BrowserBox::downloadFinished);
        window->setStartPageAddress(g + QStringLiteral("/start/news.html"));
        auto *ads = find<BrowserBox>(QStringLiteral("超文本浏览框2"));
        QSignalSpy adsLoaded(ads, &BrowserBox::downloadFinished);
        window->setAdSupportAddress(g + QStringLiteral("/index.html"));
        waitShown(ads, adsLoaded, QStringLiteral("/index.html"));
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTest::qWait(300);
        shoot(window.get(), QStringLiteral("mainwindow"));
        listen(ads);
        rightThenLeft(ads);
        QTRY_COMPARE(heard(ads), QStringLiteral("0/0"));
        waitShown(startPage, homeLoaded, QStringLiteral("/start/news.html"));

        // A link followed in 启动首页 leads back on Alt+Left and on the mouse's back button.
        homeLoaded.clear();
        // (A page's own navigation without a click would be skipped by the engine's back.)
        window->setStartPageAddress(g + QStringLiteral("/start/guide.html"));
        waitShown(startPage, homeLoaded, QStringLiteral("/start/guide.html"));
        homeLoaded.clear();
        QTest::keyClick(startPage->view()->focusProxy(), Qt::Key_Left, Qt::AltModifier);
        waitShown(startPage, homeLoaded, QStringLiteral("/start/news.html"));
        homeLoaded.clear();
        startPage->view()->forward();
        waitShown(startPage, homeLoaded, QStringLiteral("/start/guide.html"));
        homeLoaded.clear();
        QTest::mouseClick(startPage->view()->focusProxy(), Qt::BackButton, {}, QPoint(40, 40));
        waitShown(startPage, homeLoaded, QStringLiteral("/start/news.html"));
    }
};

QTEST_MAIN(BrowserWindowTests)
#include "browser_window_tests.moc"
