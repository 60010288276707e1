// The page QQ群发 on a fake desktop: discovery fills the check list by the rules, the test
// button sends the result box's report with the trailer to the ticked windows one after
// another, and a new draw sends it when 开始启动自动发送 is ticked.

#include "windowtest.h"

#include "ui/mainwindow/tabs.h"

#include "cipher/shippedtexts.h"
#include "config/programconfig.h"
#include "documents.h"
#include "draws/drawfile.h"
#include "feed/sources.h"
#include "platform/chat/chatwindows.h"
#include "ui/chat/chatsender.h"
#include "ui/common/qtext.h"
#include "ui/feed/drawfeed.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace ql::ui;
using ql::engine::chat::ChatFilter;
using ql::engine::draws::LotteryKind;

namespace {

// A desktop whose chat windows are a list of titles. A send takes a while, as a real one does,
// and the fake notes whether a second one started before the first was through.
struct FakeDesktop : ql::platform::ChatWindows {
    struct Sent {
        QString title;
        QString text;
    };
    QStringList titles;
    std::vector<Sent> sent;
    ChatFilter lastFilter;
    bool overlapped = false;
    bool sending = false;
    QObject context;

    std::vector<ql::platform::ChatWindow> list(const ChatFilter &filter) override
    {
        lastFilter = filter;
        std::vector<ql::platform::ChatWindow> out;
        for (int i = 0; i < titles.size(); ++i)
            out.push_back({titles[i], static_cast<std::uint64_t>(i + 1)});
        return out;
    }
    void send(const QString &title, const QString &text, const ChatFilter &filter, SendDone done) override
    {
        overlapped = overlapped || sending;
        sending = true;
        lastFilter = filter;
        // Every send asked for is noted; one to a window that is not open delivers nothing.
        const bool open = titles.contains(title);
        sent.push_back({title, text});
        QTimer::singleShot(20, &context, [this, done = std::move(done), open] {
            sending = false;
            done(open);
        });
    }
    void sendsEnded() override { ++runsEnded; }
    int runsEnded = 0;
};

} // namespace

class ChatTests : public WindowTest {
    Q_OBJECT

    std::shared_ptr<FakeDesktop> desktop;

    QListWidget *list() const { return find<QListWidget>(QStringLiteral("列表框")); }
    void click(const QString &name) { QTest::mouseClick(find<QPushButton>(name), Qt::LeftButton); }
    void tick(int row) { list()->item(row)->setCheckState(Qt::Checked); }
    QStringList entries() const
    {
        QStringList out;
        for (int row = 0; row < list()->count(); ++row)
            out.append(list()->item(row)->text());
        return out;
    }
    // What the ticked windows receive for the report in the result box.
    QString sentText() const
    {
        const QString report = find<QPlainTextEdit>(QStringLiteral("结果编辑框"))->toPlainText();
        return QString(report).replace(QStringLiteral("\n"), QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\n\r\n")
            + fromGbk(ql::engine::cipher::chatTrailer());
    }
    void writeConfig(const QString &extra)
    {
        QFile ini(homePath() + QStringLiteral("/qingluan.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write((QStringLiteral("[gateway]\nurl=%1\nsite_url=%1\n").arg(gatewayUrl) + extra).toUtf8());
    }
    // The plan of the first plan tab over the last 40 draws fills the result box.
    void runPlan()
    {
        find<QTabWidget>(QStringLiteral("选择夹2"))->setCurrentIndex(PositionPlansTab);
        find<QComboBox>(QStringLiteral("计划开始期号1"))->setEditText(QStringLiteral("最近40期"));
        click(QStringLiteral("新测试开始计划按钮"));
        waitForPlanRuns();
    }
    Services services()
    {
        Services s = offlineServices();
        s.chatWindows = desktop;
        return s;
    }
    // Chongqing's latest-draw file (line 1) answers `latest`; nothing else answers.
    Services servicesWithLatest(std::shared_ptr<std::string> latest)
    {
        Services s = services();
        s.fetchers = [latest](const std::atomic<bool> *, std::chrono::milliseconds) {
            const auto line1 = ql::engine::feed::latestDrawUrl(
                LotteryKind::Chongqing, ql::engine::feed::CheckLine::Line1, ql::engine::config::defaultSources());
            return [latest, line1](const std::string &url) { return url == line1 ? *latest : std::string(); };
        };
        return s;
    }

private slots:
    void init() { desktop = std::make_shared<FakeDesktop>(); }
    void cleanup() { closeWindow(); }

    void discoveryListsEveryPieceUnticked()
    {
        writeConfig(QStringLiteral("[chat]\nclass=qingluan-chatsim\nexcluded_titles=菜单\n"));
        enterWindow(services());
        find<QTabWidget>(QStringLiteral("选择夹2"))->setCurrentIndex(ChatTab);
        QCOMPARE(find<QLabel>(QStringLiteral("标签128"))->text(),
            QStringLiteral("QQ群发使用说明：\r\n1.打开要发送的QQ聊天窗口。\r\n2.聊天窗口不可以合并，每具窗口需独立。"
                           "\r\n3.QQ聊天发送消息方式设为：按Enter键发送消息\r\n4.软件内刷新可发送的QQ会话窗口并选择接"
                           "收窗口。\r\n5.测试发送计划功能的话，可启动：开始启动自动发送"));
        QCOMPARE(find<QLabel>(QStringLiteral("标签129"))->text(),
            QStringLiteral("确定设置完成，可以按下面按钮，测试成功后就可以启动自动化发送了。"));
        QCOMPARE(find<QPushButton>(QStringLiteral("测试发送计划"))->text(), QStringLiteral("测试发送计划"));

        desktop->titles = {QStringLiteral("群B"), QStringLiteral("群A|好友"), QStringLiteral("群B")};
        click(QStringLiteral("刷新可发送QQ会话窗口"));
        QCOMPARE(entries(),
            (QStringList {
                QStringLiteral("群B"), QStringLiteral("群A"), QStringLiteral("好友"), QStringLiteral("群B")}));
        for (int row = 0; row < list()->count(); ++row) {
            QVERIFY(list()->item(row)->flags() & Qt::ItemIsUserCheckable);
            QCOMPARE(list()->item(row)->checkState(), Qt::Unchecked);
        }
        // The settings' filter is the one the desktop is asked with.
        QCOMPARE(desktop->lastFilter.windowClass, std::string("qingluan-chatsim"));
        QCOMPARE(desktop->lastFilter.excludedTitles, std::vector<std::string> {"菜单"});

        // The next discovery replaces the entries and keeps the ticks of those still listed (a
        // tick on one of two entries of a text stays on one).
        tick(0);
        tick(1);
        desktop->titles = {QStringLiteral("群C"), QStringLiteral("群B"), QStringLiteral("好友")};
        click(QStringLiteral("刷新可发送QQ会话窗口"));
        QCOMPARE(entries(), (QStringList {QStringLiteral("群C"), QStringLiteral("群B"), QStringLiteral("好友")}));
        QCOMPARE(list()->item(0)->checkState(), Qt::Unchecked);
        QCOMPARE(list()->item(1)->checkState(), Qt::Checked);
        QCOMPARE(list()->item(2)->checkState(), Qt::Unchecked);
        desktop->titles.clear();
        click(QStringLiteral("刷新可发送QQ会话窗口"));
        QCOMPARE(list()->count(), 0);
    }

    void testSendGoesToTheTickedWindowsInListOrder()
    {
        enterWindow(services());
        fillDraws(QStringLiteral("cqssc-history.txt"), 361);
        runPlan();
        QVERIFY(find<QPlainTextEdit>(QStringLiteral("结果编辑框"))->toPlainText().contains(QStringLiteral("开【")));
        find<QTabWidget>(QStringLiteral("选择夹2"))->setCurrentIndex(ChatTab);

        desktop->titles = {QStringLiteral("群A"), QStringLiteral("群B"), QStringLiteral("群C"), QStringLiteral("a|b")};
        click(QStringLiteral("刷新可发送QQ会话窗口"));
        // Nothing ticked, nothing sent (the fake notes a send when it is asked for), and the
        // page says why.
        click(QStringLiteral("测试发送计划"));
        QVERIFY(desktop->sent.empty());
        QCOMPARE(find<QLabel>(QStringLiteral("发送状态标签"))->text(),
            QStringLiteral("没有勾选接收的会话窗口，未发送。请先在左边列表中勾选要发送的窗口。"));

        tick(2);
        tick(0);
        tick(4); // "b", a piece of a title
        QSignalSpy idle(find<ChatSender>(QStringLiteral("chatSender")), &ChatSender::idle);
        click(QStringLiteral("测试发送计划"));
        // Pressed again while the first send runs: it waits its turn, and both end as one.
        click(QStringLiteral("测试发送计划"));
        QTRY_COMPARE(idle.count(), 1);
        QCOMPARE(desktop->sent.size(), std::size_t(6));
        QVERIFY(!desktop->overlapped);
        const QStringList order {QStringLiteral("群A"), QStringLiteral("群C"), QStringLiteral("b")};
        for (std::size_t i = 0; i < desktop->sent.size(); ++i) {
            QCOMPARE(desktop->sent[i].title, order[static_cast<int>(i % 3)]);
            QCOMPARE(desktop->sent[i].text, sentText());
        }
        QCOMPARE(desktop->lastFilter.windowClass, std::string("TXGuiFoundation"));
        QVERIFY(messages->texts.isEmpty());
        // "b" names no window: the page says it was not sent.
        QTRY_COMPARE(find<QLabel>(QStringLiteral("发送状态标签"))->text(),
            QStringLiteral("已发送到 4 个窗口。「b」已关闭，未发送。"));
        // The desktop hears when a run of sends is over (to give the keyboard back).
        QVERIFY(desktop->runsEnded >= 1);

        // A ticked window closed since the refresh is skipped, and the page says so.
        desktop->titles.removeOne(QStringLiteral("群C"));
        click(QStringLiteral("测试发送计划"));
        QTRY_COMPARE(find<QLabel>(QStringLiteral("发送状态标签"))->text(),
            QStringLiteral("已发送到 1 个窗口。「群C」已关闭，未发送。「b」已关闭，未发送。"));
    }

    void aNewDrawSendsWhenAutomaticSendingIsOn()
    {
        // The latest-draw file holds a draw after the table's newest; 测试开奖 finds it.
        auto lines = ql::engine::draws::readDrawFile(
            qEnvironmentVariable("QL_DATA_DIR").toStdString() + "/draws/cqssc-history.txt");
        QVERIFY(lines.ok());
        auto latest = std::make_shared<std::string>();
        enterWindow(servicesWithLatest(latest));
        fillDraws(QStringLiteral("cqssc-history.txt"), 361);
        find<QTabWidget>(QStringLiteral("选择夹2"))->setCurrentIndex(ChatTab);
        desktop->titles = {QStringLiteral("群A"), QStringLiteral("群B")};
        click(QStringLiteral("刷新可发送QQ会话窗口"));
        tick(1);

        // Off: a new draw sends nothing.
        *latest = ql::drawsim::latestXml(LotteryKind::Chongqing, {(*lines)[lines->size() - 1]});
        session->draws().replaceDraws({lines->end() - 362, lines->end() - 1});
        find<QPushButton>(QStringLiteral("测试线路开奖号按钮"))->click();
        QTRY_COMPARE(session->draws().drawCount(), std::size_t(362));
        QTest::qWait(50);
        QVERIFY(desktop->sent.empty());

        // On, with a plan tab shown: the plan reruns for the new draw, then its report goes out.
        find<QCheckBox>(QStringLiteral("开始启动自动发送"))->setChecked(true);
        session->draws().replaceDraws({lines->end() - 362, lines->end() - 1});
        runPlan();
        find<QPushButton>(QStringLiteral("测试线路开奖号按钮"))->click();
        QTRY_COMPARE(desktop->sent.size(), std::size_t(1));
        QCOMPARE(desktop->sent[0].title, QStringLiteral("群B"));
        QCOMPARE(desktop->sent[0].text, sentText());
        QVERIFY(sentText().contains(QStringLiteral("开【") + fromGbk(lines->back().second)));

        // On, with this page in front: the last plan run is rerun for the next draw all the
        // same, and only then sent, so the report speaks of that draw.
        find<QTabWidget>(QStringLiteral("选择夹2"))->setCurrentIndex(ChatTab);
        session->draws().replaceDraws({lines->end() - 363, lines->end() - 2});
        *latest = ql::drawsim::latestXml(LotteryKind::Chongqing, {(*lines)[lines->size() - 2]});
        find<QPushButton>(QStringLiteral("测试线路开奖号按钮"))->click();
        QTRY_COMPARE(desktop->sent.size(), std::size_t(2));
        QCOMPARE(desktop->sent[1].text, sentText());
        QVERIFY(sentText().contains(QStringLiteral("开【") + fromGbk((*lines)[lines->size() - 2].second)));
        QCOMPARE(find<QTabWidget>(QStringLiteral("选择夹2"))->currentIndex(), ChatTab);
    }

    // Nobody may be there: a rerun that refuses (no start issue held) says so on the status
    // line, never in a box that would wait for a click; the next draw tries again.
    void anUnattendedRerunRefusesOnTheStatusLine()
    {
        auto lines = ql::engine::draws::readDrawFile(
            qEnvironmentVariable("QL_DATA_DIR").toStdString() + "/draws/cqssc-history.txt");
        QVERIFY(lines.ok());
        auto latest = std::make_shared<std::string>();
        enterWindow(servicesWithLatest(latest));
        fillDraws(QStringLiteral("cqssc-history.txt"), 361);
        find<QTabWidget>(QStringLiteral("选择夹2"))->setCurrentIndex(PositionPlansTab);
        find<QCheckBox>(QStringLiteral("开始启动自动发送"))->setChecked(true);
        find<QComboBox>(QStringLiteral("计划开始期号1"))->setEditText(QString());
        *latest = ql::drawsim::latestXml(LotteryKind::Chongqing, {(*lines)[lines->size() - 1]});
        session->draws().replaceDraws({lines->end() - 362, lines->end() - 1});
        find<QPushButton>(QStringLiteral("测试线路开奖号按钮"))->click();
        QTRY_VERIFY(
            find<QLabel>(QStringLiteral("发送状态标签"))->text().contains(QStringLiteral("请选择要开始计划的期号")));
        QVERIFY(messages->texts.isEmpty());
        QVERIFY(desktop->sent.empty());
        // Asked by the user, the same refusal is a box.
        click(QStringLiteral("新测试开始计划按钮"));
        QTRY_COMPARE(messages->texts.size(), 1);
    }

    void automaticSendingWithoutAPlanRunSendsNothing()
    {
        enterWindow(services());
        fillDraws(QStringLiteral("cqssc-history.txt"), 361);
        find<QTabWidget>(QStringLiteral("选择夹2"))->setCurrentIndex(ChatTab);
        desktop->titles = {QStringLiteral("群A")};
        click(QStringLiteral("刷新可发送QQ会话窗口"));
        tick(0);
        find<QCheckBox>(QStringLiteral("开始启动自动发送"))->setChecked(true);
        // The maker's notice in the result box is no plan: a new draw sends nothing.
        auto &table = session->draws();
        table.addNewest(std::to_string(std::stoll(table.newestIssue()) + 1), "12345");
        emit window->findChild<ql::ui::DrawFeed *>()->newDrawAdded(LotteryKind::Chongqing);
        QTRY_VERIFY(find<QLabel>(QStringLiteral("发送状态标签"))->text().contains(QStringLiteral("未自动发送")));
        QVERIFY(desktop->sent.empty());
    }
};

QTEST_MAIN(ChatTests)
#include "chat_tests.moc"
