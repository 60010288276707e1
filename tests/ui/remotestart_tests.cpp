// The start against the real gateway on 127.0.0.1: the configuration and the ad slots read
// from its seeded records, a newer version that stops the start, a check number that ends the
// program, and a gateway that cannot be reached.

#include "gatewayprocess.h"
#include "windowtest.h"

#include "ui/mainwindow/tabs.h"

#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QUrl>

#include <memory>

class RemoteStartTests : public WindowTest {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<GatewayProcess> server;
    QList<QUrl> opened;

    QString database() const { return dir.filePath(QStringLiteral("g.sqlite")); }
    QString site(const char *path) const { return gatewayUrl + QString::fromUtf8(path); }

    // An operator's change of a 配置 record.
    void setRecord(const QString &row, const QString &field, const QString &value)
    {
        QProcess admin;
        admin.start(QString::fromStdString(GatewayProcess::binaryPath()),
            {QStringLiteral("admin"), QStringLiteral("--db"), database(), QStringLiteral("config"),
                QStringLiteral("set"), row, field, value});
        QVERIFY(admin.waitForFinished(10000));
        QCOMPARE(admin.exitCode(), 0);
    }

    QLabel *label(const QString &name, QWidget *in = nullptr) const { return find<QLabel>(name, in); }

public slots:
    // The web browser of these tests: what the program asked it to open.
    void openInBrowser(const QUrl &url) { opened.append(url); }

private slots:
    void init()
    {
        QVERIFY(GatewayProcess::available());
        server = std::make_unique<GatewayProcess>(database().toStdString());
        QVERIFY(server->started());
        gatewayUrl = QString::fromStdString(server->baseUrl());
        opened.clear();
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "openInBrowser");
    }

    void cleanup()
    {
        closeWindow();
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        server.reset();
        QFile::remove(database()); // every test starts from the seeded records
        home.reset();
        gatewayUrl = kNoGateway;
    }

    void theStartReadsTheConfigurationAndFillsTheSlots()
    {
        enterWindow();
        QCOMPARE(find<QPlainTextEdit>(QStringLiteral("结果编辑框"))->toPlainText(),
            QStringLiteral("欢迎使用青鸾计划通 2.2.1！计划仅供参考，请理性购彩。"));
        auto *left = find<QTabWidget>(QStringLiteral("高级选择夹1"));
        QVERIFY(left->isTabVisible(3));

        // A live slot shows the advertiser's picture and links to the advertiser; an expired one
        // (slot 5) and a slot of AD2 alike.
        QTRY_COMPARE(label(QStringLiteral("超1"))->text(), site("/tools/calculator/index.php"));
        QVERIFY(!label(QStringLiteral("图片框1"))->pixmap().isNull());
        QCOMPARE(label(QStringLiteral("图片框1"))->pixmap().size(), QSize(88, 31));
        QCOMPARE(label(QStringLiteral("超5"))->text(), site("/adsupport/index.html"));
        QTRY_VERIFY(label(QStringLiteral("超q17"))->text().startsWith(gatewayUrl));
        QVERIFY(!label(QStringLiteral("图17"))->pixmap().isNull());
        QVERIFY(messages->texts.isEmpty());

        QTest::mouseClick(label(QStringLiteral("图片框1")), Qt::LeftButton);
        QCOMPARE(opened.value(0), QUrl(site("/tools/calculator/index.php")));

        // With the slots in, the board opens.
        left->setCurrentIndex(ql::ui::BoardTab);
        QCOMPARE(left->currentIndex(), ql::ui::BoardTab);
        QVERIFY(messages->texts.isEmpty());
        saveScreenshot(window.get(), QStringLiteral("main-window-ads"));
    }

    void aNewerVersionStopsTheStart()
    {
        setRecord(QStringLiteral("AD"), QStringLiteral("最新版本"), QStringLiteral("2.2.2"));
        startWindow();
        messages->holdBoxes = true;
        QTRY_VERIFY(startWindowShown());
        QWidget *start = startWindowShown();
        QTRY_COMPARE(messages->titles.value(0), QStringLiteral("请手动下载升级程序"));
        QVERIFY(messages->texts.value(0).endsWith(QStringLiteral("\r\n\r\n当前版本：2.2.1     最新版本：2.2.2")));
        // While the box is up, nothing else has happened yet.
        QTest::qWait(200);
        QVERIFY(opened.isEmpty());
        QVERIFY(label(QStringLiteral("开始状态标签"), start)->text() != QStringLiteral("请更新版本至：2.2.2"));
        messages->closeHeldBoxes();
        QCOMPARE(label(QStringLiteral("开始状态标签"), start)->text(), QStringLiteral("请更新版本至：2.2.2"));
        QCOMPARE(opened.value(0).path(), QStringLiteral("/index.html")); // the maker's site
        QVERIFY(!find<QPushButton>(QStringLiteral("免费登陆开始使用"), start)->isEnabled());
        QVERIFY(find<QPushButton>(QStringLiteral("退出程序"), start)->isEnabled());
        saveScreenshot(start, QStringLiteral("start-window-outdated"));
        QTest::mouseClick(find<QPushButton>(QStringLiteral("退出程序"), start), Qt::LeftButton);
        QTRY_COMPARE(entered, std::optional<bool>(false));
    }

    void aCheckNumberBelowNineEndsTheProgram()
    {
        setRecord(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("0.8"));
        startWindow();
        QTRY_COMPARE(entered, std::optional<bool>(false));
        QCOMPARE(messages->texts, QStringList {QStringLiteral("数据读取错误，请退出程序再试！")});
        QVERIFY(!window->isVisible());
    }

    void anEmptyRecommendPageIsNotOffered()
    {
        setRecord(QStringLiteral("1"), QStringLiteral("7"), QString());
        enterWindow();
        QVERIFY(!find<QTabWidget>(QStringLiteral("高级选择夹1"))->isTabVisible(3));
    }

    void withoutTheGatewayTheBoardStaysClosed()
    {
        server.reset();
        gatewayUrl = kNoGateway;
        enterWindow(); // expects "取回数据错"
        QCOMPARE(find<QPlainTextEdit>(QStringLiteral("结果编辑框"))->toPlainText(), QString());
        QVERIFY(find<QTabWidget>(QStringLiteral("高级选择夹1"))->isTabVisible(3));
        QCOMPARE(label(QStringLiteral("超1"))->text(), QStringLiteral("http://127.0.0.1:9/adsupport/index.html"));
        auto *left = find<QTabWidget>(QStringLiteral("高级选择夹1"));
        left->setCurrentIndex(ql::ui::BoardTab);
        QCOMPARE(left->currentIndex(), ql::ui::DrawRecordsTab);
        QCOMPARE(messages->texts, QStringList {QStringLiteral("程序初始化没有全部完成，请稍候后查看！")});
    }

    // Installed without servers: the records pane names the draw sources and where they are set;
    // the gateway that comes up later fills the slots on 手动更新, and the board then opens.
    void aGatewayThatComesUpLaterIsReadOnManualUpdate()
    {
        const int port = server->port();
        server.reset();
        enterWindow(); // the slots fail once: "取回数据错"
        QVERIFY(!QTest::currentTestFailed());
        QTRY_VERIFY(messages->texts.contains(QStringLiteral("取回数据错")));
        messages->texts.removeOne(QStringLiteral("取回数据错"));
        auto *notice = find<QLabel>(QStringLiteral("无开奖记录说明"));
        QTRY_VERIFY(notice->isVisible());
        QVERIFY(notice->text().contains(QStringLiteral("chart=http://127.0.0.1:18631")));
        QVERIFY(notice->text().contains(homePath() + QStringLiteral("/qingluan.ini")));
        QVERIFY(notice->text().contains(QStringLiteral("qingluan-drawsim")));

        server = std::make_unique<GatewayProcess>(
            database().toStdString(), std::vector<std::string> {"--listen", "127.0.0.1:" + std::to_string(port)});
        QVERIFY(server->started());
        QTest::mouseClick(find<QPushButton>(QStringLiteral("手动更新开奖记录")), Qt::LeftButton);
        QTRY_COMPARE(label(QStringLiteral("超1"))->text(), site("/tools/calculator/index.php"));
        auto *left = find<QTabWidget>(QStringLiteral("高级选择夹1"));
        left->setCurrentIndex(2);
        QCOMPARE(left->currentIndex(), 2);
        QVERIFY(messages->texts.isEmpty());
    }

    // A response key beyond what the answers can carry is said once at the start.
    void aKeyOutsideItsRangeIsSaid()
    {
        QFile config(homePath() + QStringLiteral("/qingluan.ini"));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(QStringLiteral("[gateway]\nurl=%1\nsite_url=%1\nresponse_key=900\n").arg(gatewayUrl).toUtf8());
        config.close();
        enterWindow();
        QCOMPARE(messages->texts.count(QStringLiteral(
                     "qingluan.ini [gateway] response_key=900 不是 100 至 877 之间的整数，已改用默认值 233。")),
            1);
    }
};

QTEST_MAIN(RemoteStartTests)
#include "remotestart_tests.moc"
