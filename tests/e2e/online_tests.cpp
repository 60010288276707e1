// The program online, as a user meets it: started against the real gateway, the ad slots fill
// from its seeded records, and on the board a post is published, listed and read (its view
// counted), and a second post from the same computer is refused. Behind an https front, the
// start reads and the slot pictures go over TLS.

#include "gatewayprocess.h"
#include "tlsproxy.h"
#include "windowtest.h"

#include "net/requestlayer.h"
#include "ui/mainwindow/tabs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <memory>

class OnlineTests : public WindowTest {
    Q_OBJECT

    QTableWidget *grid() const { return find<QTableWidget>(QStringLiteral("信息表格")); }
    void click(const QString &name) { QTest::mouseClick(find<QPushButton>(name), Qt::LeftButton); }
    int rowOf(const QString &title) const
    {
        for (int r = 0; r < grid()->rowCount(); ++r)
            if (grid()->item(r, 2)->text() == title)
                return r;
        return -1;
    }

private slots:
    void startsFillsTheSlotsAndUsesTheBoard()
    {
        QTemporaryDir dir;
        GatewayProcess server(dir.filePath(QStringLiteral("g.sqlite")).toStdString());
        QVERIFY2(server.started(), "qingluan-gateway did not start");
        gatewayUrl = QString::fromStdString(server.baseUrl());
        enterWindow();
        QVERIFY(!QTest::currentTestFailed());

        QTRY_COMPARE(
            find<QLabel>(QStringLiteral("超1"))->text(), gatewayUrl + QStringLiteral("/tools/calculator/index.php"));
        QTRY_VERIFY(!find<QLabel>(QStringLiteral("图17"))->pixmap().isNull());

        auto *left = find<QTabWidget>(QStringLiteral("高级选择夹1"));
        left->setCurrentIndex(ql::ui::BoardTab);
        QCOMPARE(left->currentIndex(), ql::ui::BoardTab);
        QTRY_COMPARE(grid()->rowCount(), 5);

        const QString title = QStringLiteral("端到端测试标题");
        click(QStringLiteral("发布内容"));
        find<QLineEdit>(QStringLiteral("发布广告标题编辑框"))->setText(title);
        find<QPlainTextEdit>(QStringLiteral("发布广告内容编辑框"))->setPlainText(QStringLiteral("内容"));
        find<QLineEdit>(QStringLiteral("发QQ编辑框"))->setText(QStringLiteral("12345"));
        click(QStringLiteral("确定发布"));
        QTRY_VERIFY(messages->texts.contains(QStringLiteral("你的信息已成功发布！")));
        QTRY_VERIFY(rowOf(title) >= 0);
        const int views = grid()->item(rowOf(title), 3)->text().toInt();

        emit grid()->cellClicked(rowOf(title), 2);
        QTRY_COMPARE(find<QLineEdit>(QStringLiteral("读标题编辑框"))->text(), title);
        saveScreenshot(window.get(), QStringLiteral("board-read"));
        click(QStringLiteral("返回列表"));
        // The list read again shows the reading counted.
        click(QStringLiteral("刷新展示"));
        QTRY_VERIFY(rowOf(title) >= 0 && grid()->item(rowOf(title), 3)->text().toInt() == views + 1);

        const qsizetype before = messages->texts.size();
        click(QStringLiteral("发布内容"));
        click(QStringLiteral("确定发布"));
        QTRY_COMPARE(messages->texts.size(), before + 1);
        QVERIFY(messages->texts.last().endsWith(QStringLiteral("已提交标题：") + title));
        closeWindow();
    }

    // The operators' documented setup: the gateway speaks plain HTTP behind a TLS front and
    // writes the front's https address into every slot.
    void startReadsAndSlotPicturesOverHttps()
    {
        QTemporaryDir dir;
        TlsProxy front(dir.filePath(QStringLiteral("front.pem")).toStdString());
        QVERIFY2(front.started(), "the TLS front did not start");
        GatewayProcess server(
            dir.filePath(QStringLiteral("g.sqlite")).toStdString(), {"--public-url", front.baseUrl()});
        QVERIFY2(server.started(), "qingluan-gateway did not start");
        front.forwardTo(server.port());
        ql::net::setTrustedCertificates(front.certificateFile());
        gatewayUrl = QString::fromStdString(front.baseUrl());
        enterWindow();
        QVERIFY(!QTest::currentTestFailed());

        // The configuration read of the start fills the result box.
        QTRY_VERIFY(
            find<QPlainTextEdit>(QStringLiteral("结果编辑框"))->toPlainText().contains(QStringLiteral("欢迎使用")));
        QTRY_COMPARE(
            find<QLabel>(QStringLiteral("超1"))->text(), gatewayUrl + QStringLiteral("/tools/calculator/index.php"));
        QTRY_VERIFY(!find<QLabel>(QStringLiteral("图1"))->pixmap().isNull());
        QTRY_VERIFY(!find<QLabel>(QStringLiteral("图17"))->pixmap().isNull());
        closeWindow();
        ql::net::setTrustedCertificates({});
    }
};

QTEST_MAIN(OnlineTests)
#include "online_tests.moc"
