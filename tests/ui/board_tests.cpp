// The board page against the real gateway on 127.0.0.1: the list of the seeded posts, reading
// one (its view counted), the checks before a post, a post that is listed and copied to the
// site, and the same computer refused a second one.

#include "gatewayprocess.h"
#include "windowtest.h"

#include "ui/board/boardpage.h"

#include "online/gatewayclients.h"

#include "gateway/remoteconfig.h"
#include "gateway/statements.h"

#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QThreadPool>

#include <memory>

using namespace ql::ui;
namespace gw = ql::engine::gateway;

// Each test starts a gateway on a database in the temporary directory and builds a new board page
// against it, and QtTest runs the slots in the order declared, which the comment before the
// failure test relies on.
class BoardTests : public WindowTest {
    Q_OBJECT

    QTemporaryDir dir;
    // Resetting this stops the gateway, so the page's next request is refused; several tests do so
    // midway.
    std::unique_ptr<GatewayProcess> server;
    ql::online::GatewayClients clients;
    // The page is given this pool for its background requests.
    QThreadPool pool;
    std::unique_ptr<BoardPage> page;

    // Looks only among the page's children, so a name is found in the page under test.
    template <typename T> T *control(const QString &name) const { return find<T>(name, page.get()); }
    void click(const QString &name) { QTest::mouseClick(control<QPushButton>(name), Qt::LeftButton); }
    QTableWidget *grid() const { return control<QTableWidget>(QStringLiteral("信息表格")); }
    // This assumes the cell has an item; a row or column without one would crash here.
    QString cell(int row, int column) const { return grid()->item(row, column)->text(); }

private slots:
    // QVERIFY fails the test when no gateway can be run. init points both the gateway URL and the
    // site URL at the one local server. It hands the page a fixed machine id, which reappears in
    // the hidden column 4 after a post. It waits until the list has rows, so each test begins on a
    // filled list.
    void init()
    {
        QVERIFY(GatewayProcess::available());
        server = std::make_unique<GatewayProcess>(dir.filePath(QStringLiteral("g.sqlite")).toStdString());
        QVERIFY(server->started());
        ql::engine::config::GatewaySettings settings = ql::engine::config::defaultGatewaySettings();
        settings.url = settings.siteUrl = server->baseUrl();
        clients.configure(settings);
        // A new log per test, so texts.value(0), value(1) and value(2) count this test's messages
        // only.
        messages = std::make_unique<MessageLog>();
        page = std::make_unique<BoardPage>(
            clients, &pool, ql::engine::text::localNow, [] { return std::string("123456789012"); });
        page->resize(380, 500);
        page->show();
        page->opened();
        QTRY_VERIFY(grid()->rowCount() > 0);
    }

    // The page goes first and the pool is drained next, so no request is still running when the
    // server stops.
    void cleanup()
    {
        page.reset();
        pool.waitForDone();
        server.reset();
        messages.reset();
    }

    void listsPinnedPostsFirstInColour()
    {
        // Five seeded posts; column 0 numbers them from 1, and a pinned row shows 顶 in red with a
        // blue title.
        QCOMPARE(grid()->rowCount(), 5);
        for (int r = 0; r < 5; ++r)
            QCOMPARE(cell(r, 0), QString::number(r + 1));
        QCOMPARE(cell(0, 1), QStringLiteral("顶"));
        QCOMPARE(grid()->item(0, 1)->foreground().color(), QColor(255, 0, 0));
        QCOMPARE(grid()->item(0, 2)->foreground().color(), QColor(0, 0, 255));
        QCOMPARE(cell(2, 1), QStringLiteral("普"));
        QCOMPARE(cell(0, 2), QStringLiteral("青鸾计划通 2.2.1 使用说明"));
        QVERIFY(grid()->isColumnHidden(4));
        QVERIFY(!control<QFrame>(QStringLiteral("信息列表外形框"))->isHidden());
    }

    void readingAPostCountsItsView()
    {
        const QString views = cell(2, 3);
        const QString title = cell(2, 2);
        // The post id is read from the vertical header, since the grid's own cells hold only what
        // is shown.
        const std::string id = grid()->verticalHeaderItem(2)->text().toStdString();
        emit grid()->cellClicked(2, 2);
        QVERIFY(!control<QFrame>(QStringLiteral("读记录外形框"))->isHidden());
        QTRY_COMPARE(control<QLineEdit>(QStringLiteral("读标题编辑框"))->text(), title);
        QVERIFY(!control<QPlainTextEdit>(QStringLiteral("读内容编辑框"))->toPlainText().isEmpty());
        QVERIFY(!control<QLineEdit>(QStringLiteral("读时间编辑框"))->text().isEmpty());
        // Queries the gateway directly on every retry, so QTRY sees the view count once the page's
        // update lands, as field 7 of the record.
        const auto post = [&] { return clients.primary().query(*gw::statementText(gw::Shape::PostById, {id})).value; };
        // A grid showing 12 views expects 13 stored.
        QTRY_COMPARE(QString::fromStdString(*gw::recordField(post(), 7)), QString::number(views.toInt() + 1));
        QCOMPARE(cell(2, 3), views); // the grid keeps what it showed
        click(QStringLiteral("返回列表"));
        QVERIFY(!control<QFrame>(QStringLiteral("信息列表外形框"))->isHidden());
    }

    // The panel never shows one post under another's links: it is cleared as a read starts, an
    // earlier read's late answer is let go, and a read that fails says so.
    void theReadPanelShowsOnlyThePostChosenLast()
    {
        auto *title = control<QLineEdit>(QStringLiteral("读标题编辑框"));
        auto *content = control<QPlainTextEdit>(QStringLiteral("读内容编辑框"));
        auto *web = control<QPushButton>(QStringLiteral("URL超级链接框"));
        const QString second = cell(1, 2);
        // Row 0 is read and at once replaced by row 1; waiting for the pool and 100 ms more lets
        // row 0's late answer come in, and the title must still be row 1's.
        emit grid()->cellClicked(0, 2);
        QCOMPARE(content->toPlainText(), QStringLiteral("正在读取…"));
        QVERIFY(title->text().isEmpty());
        QVERIFY(!web->isEnabled());
        emit grid()->cellClicked(1, 2);
        QTRY_COMPARE(title->text(), second);
        QVERIFY(web->isEnabled());
        pool.waitForDone();
        QTest::qWait(100);
        QCOMPARE(title->text(), second);

        click(QStringLiteral("返回列表"));
        // With the server gone, the read of row 2 must fail: fields cleared, the reason shown,
        // both link buttons disabled.
        server.reset();
        emit grid()->cellClicked(2, 2);
        QVERIFY(title->text().isEmpty());
        QVERIFY(control<QLineEdit>(QStringLiteral("读时间编辑框"))->text().isEmpty());
        QTRY_VERIFY(content->toPlainText().startsWith(
            QStringLiteral("这条信息没有读到（网络或服务器没有应答），请返回列表后再试。\n\nboard post: unreachable: "
                           "gateway 127.0.0.1:")));
        // The port varies per run, so only the start and end of the reason are compared.
        QVERIFY2(content->toPlainText().endsWith(QStringLiteral(": connection refused")),
            qPrintable(content->toPlainText()));
        QVERIFY(!web->isEnabled());
        QVERIFY(!control<QPushButton>(QStringLiteral("QQ超级链接框"))->isEnabled());
    }

    // Without the gateway the fixed texts stay; the reason is behind the box's details and the
    // empty list's tool tip. (Before the publishing test: its post would be refused as this
    // computer's second.)
    void failuresWithoutTheGatewaySayWhy()
    {
        // The port is read while the server still exists.
        const QString reason
            = QStringLiteral(": unreachable: gateway 127.0.0.1:%1: connection refused").arg(server->port());
        server.reset();
        click(QStringLiteral("发布内容"));
        control<QLineEdit>(QStringLiteral("发布广告标题编辑框"))->setText(QStringLiteral("标题"));
        control<QPlainTextEdit>(QStringLiteral("发布广告内容编辑框"))->setPlainText(QStringLiteral("内容"));
        control<QLineEdit>(QStringLiteral("发QQ编辑框"))->setText(QStringLiteral("12345"));
        click(QStringLiteral("确定发布"));
        // value(0) gives an empty string until a message arrives, so QTRY can poll without going
        // out of range.
        QTRY_COMPARE(messages->texts.value(0), QStringLiteral("新加失败，请重新提交！"));
        QCOMPARE(messages->details.value(0), QStringLiteral("board post") + reason);

        // A list that loaded has no tool tip; after the refused refresh it carries the reason and
        // no rows.
        QVERIFY(grid()->toolTip().isEmpty());
        click(QStringLiteral("返回列表2"));
        click(QStringLiteral("刷新展示"));
        QTRY_COMPARE(grid()->toolTip(), QStringLiteral("board list") + reason);
        QCOMPARE(grid()->rowCount(), 0);
    }

    void publishingChecksPostsAndRefusesASecondPost()
    {
        click(QStringLiteral("发布内容"));
        QVERIFY(!control<QFrame>(QStringLiteral("发布外形框"))->isHidden());
        // An empty form is refused before anything is sent.
        click(QStringLiteral("确定发布"));
        QCOMPARE(messages->texts.value(0), QStringLiteral("发布的内容标题或发布的内容,或者发布联系QQ为必写项目！"));

        control<QLineEdit>(QStringLiteral("发布广告标题编辑框"))->setText(QStringLiteral("我的计划公式"));
        control<QPlainTextEdit>(QStringLiteral("发布广告内容编辑框"))
            ->setPlainText(QStringLiteral("第一行 it's\n第二行"));
        control<QLineEdit>(QStringLiteral("发QQ编辑框"))->setText(QStringLiteral("12345"));
        click(QStringLiteral("确定发布"));
        QTRY_COMPARE(messages->texts.value(1), QStringLiteral("你的信息已成功发布！"));
        QCOMPARE(messages->titles.value(1), QStringLiteral("恭喜"));
        QTRY_COMPARE(grid()->rowCount(), 6);
        // Row 2 is the first row that is not pinned.
        QCOMPARE(cell(2, 2), QStringLiteral("我的计划公式")); // the newest ordinary post
        QCOMPARE(grid()->item(2, 4)->text(), QStringLiteral("123456789012"));
        // Gives a failing site copy time to add a message; a count of 2 shows none came.
        QTest::qWait(200); // the site copy's answer, were it a failure
        QCOMPARE(messages->texts.size(), 2);

        // The same computer again, while its post is listed: refused, naming the post.
        click(QStringLiteral("发布内容"));
        // The form is sent again as it stands, and the gateway refuses this machine id while its
        // earlier post is listed.
        click(QStringLiteral("确定发布"));
        QTRY_VERIFY(messages->texts.value(2).endsWith(QStringLiteral("已提交标题：我的计划公式")));

        // The content box takes 250 characters at most.
        control<QPlainTextEdit>(QStringLiteral("发布广告内容编辑框"))->setPlainText(QString(300, QLatin1Char('x')));
        // 300 characters set, 250 kept.
        QCOMPARE(control<QPlainTextEdit>(QStringLiteral("发布广告内容编辑框"))->toPlainText().size(), 250);
    }
};

QTEST_MAIN(BoardTests)
#include "board_tests.moc"
