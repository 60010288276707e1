// The small windows as the main window opens them: the new-draw popup on a change of the next
// check time, the about window, and the platform window's layout when resized. Their pages are
// the end-to-end tests' part.

#include "windowtest.h"

#include "ui/mainwindow/tabs.h"

#include "ui/browser/browserbox.h"
#include "ui/dialogs/drawpopup.h"
#include "ui/dialogs/platformlayout.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTabWidget>
#include <QTest>

class AuxWindowsTests : public WindowTest {
    Q_OBJECT

    QWidget *topLevel(const QString &name) const
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible())
                return w;
        return nullptr;
    }

    ql::ui::DrawPopup *popup() const
    {
        return qobject_cast<ql::ui::DrawPopup *>(topLevel(QStringLiteral("DrawPopup")));
    }

    // What a new draw does when the popup is wanted.
    void askForPopup() { emit window->popupRequested(); }

private slots:
    void init() { enterWithHistory(); }
    void cleanup() { closeWindow(); }

    void popupShowsTheNewestDrawAndCountsDownSixTicks()
    {
        QWidget *focused = QApplication::focusWidget();
        askForPopup();
        ql::ui::DrawPopup *shown = popup();
        QVERIFY(shown);
        QCOMPARE(shown->windowTitle(), QStringLiteral("实时开奖"));
        QCOMPARE(shown->size(), QSize(184, 88));
        const QString issue = QString::fromStdString(session->draws().issueAt(0));
        QCOMPARE(
            find<QLabel>(QStringLiteral("标签6"), shown)->text(), QStringLiteral("第") + issue + QStringLiteral("期"));
        QCOMPARE(
            find<QLabel>(QStringLiteral("标签"), shown)->text(), QString::fromStdString(session->draws().resultAt(0)));
        const QRect area = shown->screen()->availableGeometry();
        QCOMPARE(shown->pos(), QPoint(area.right() + 1 - 184 - 10, area.bottom() + 1 - 88 - 35));
        // It leaves the keyboard where it was.
        QVERIFY(shown->testAttribute(Qt::WA_ShowWithoutActivating));
        QVERIFY(shown->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
        QCOMPARE(QApplication::focusWidget(), focused);

        saveScreenshot(shown, QStringLiteral("popup"));
        auto *countdown = find<QLabel>(QStringLiteral("标签2"), shown);
        QCOMPARE(countdown->text(), QStringLiteral("6秒后自动关闭"));
        for (int left = 5; left >= 1; --left) {
            shown->tick();
            QCOMPARE(countdown->text(), QString::number(left) + QStringLiteral("秒后自动关闭"));
            QVERIFY(shown->isVisible());
        }
        shown->tick();
        QCOMPARE(countdown->text(), QStringLiteral("0秒后自动关闭"));
        QVERIFY(!shown->isVisible());
    }

    void popupOpenedAgainRestartsAndClosesOnItsButton()
    {
        askForPopup();
        ql::ui::DrawPopup *shown = popup();
        QVERIFY(shown);
        shown->tick();
        shown->tick();
        fillDraws(QStringLiteral("cqssc-2019.txt"), 10);
        askForPopup();
        QCOMPARE(popup(), shown); // the same window, with the newer draw and a new countdown
        QCOMPARE(find<QLabel>(QStringLiteral("标签6"), shown)->text(),
            QStringLiteral("第") + QString::fromStdString(session->draws().issueAt(0)) + QStringLiteral("期"));
        shown->tick();
        QCOMPARE(find<QLabel>(QStringLiteral("标签2"), shown)->text(), QStringLiteral("5秒后自动关闭"));
        QTest::mouseClick(find<QPushButton>(QStringLiteral("单选框1"), shown), Qt::LeftButton);
        QVERIFY(!shown->isVisible());
    }

    void aboutShowsTheVersionModally()
    {
        QTest::mouseClick(find<QPushButton>(QStringLiteral("关于本程序")), Qt::LeftButton);
        QWidget *about = topLevel(QStringLiteral("AboutWindow"));
        QVERIFY(about);
        QCOMPARE(about->windowTitle(), QStringLiteral("关于"));
        QCOMPARE(about->size(), QSize(456, 252));
        QVERIFY(about->isModal());
        QCOMPARE(find<QLabel>(QStringLiteral("标签2"), about)->text(), QStringLiteral("V 2.2.1"));
        saveScreenshot(about, QStringLiteral("about"));
        // This desktop has no web browser: the link says so, with its address to copy.
        auto *site = find<QLabel>(QStringLiteral("网站链接"), about);
        const QString address = QString::fromStdString(session->config().pages.site);
        emit site->linkActivated(address);
        QCOMPARE(messages->texts.size(), 1);
        QVERIFY(messages->texts[0].endsWith(QStringLiteral("\n\n") + address));
        QTest::mouseClick(find<QPushButton>(QStringLiteral("单选框1"), about), Qt::LeftButton);
        QTRY_VERIFY(!topLevel(QStringLiteral("AboutWindow")));
    }

    void pageAddressesReachTheirBoxes()
    {
        using ql::ui::BrowserBox;
        // Every change of 编辑框4 loads 超文本浏览框2, whoever makes it.
        window->setAdSupportAddress(QStringLiteral("http://127.0.0.1:9/ads.html"));
        QCOMPARE(find<QLineEdit>(QStringLiteral("编辑框4"))->text(), QStringLiteral("http://127.0.0.1:9/ads.html"));
        QCOMPARE(find<BrowserBox>(QStringLiteral("超文本浏览框2"))->address(),
            QStringLiteral("http://127.0.0.1:9/ads.html"));
        find<QLineEdit>(QStringLiteral("编辑框4"))->setText(QStringLiteral("http://127.0.0.1:9/b.html"));
        QCOMPARE(
            find<BrowserBox>(QStringLiteral("超文本浏览框2"))->address(), QStringLiteral("http://127.0.0.1:9/b.html"));

        window->setStartPageAddress(QStringLiteral("http://127.0.0.1:9/home.html"));
        QCOMPARE(find<BrowserBox>(QStringLiteral("超文本浏览框3"))->address(),
            QStringLiteral("http://127.0.0.1:9/home.html"));

        // The recommendation page loads only while it is shown, and makes no view before.
        auto *chat = find<BrowserBox>(QStringLiteral("聊天超文本浏览框"));
        window->setRecommendPageAddress(QStringLiteral("http://127.0.0.1:9/rec.html"));
        QVERIFY(!chat->view());
        auto *tabs = find<QTabWidget>(QStringLiteral("高级选择夹1"));
        tabs->setCurrentIndex(ql::ui::RecommendTab);
        QCOMPARE(chat->address(), QStringLiteral("http://127.0.0.1:9/rec.html"));
        QVERIFY(chat->view());
        tabs->setCurrentIndex(ql::ui::DrawRecordsTab);
        QCOMPARE(chat->address(), QString());
    }

    void platformLayoutAndProgress()
    {
        using ql::ui::PlatformLayout;
        struct Case {
            int windowWidth, clientWidth, clientHeight;
            PlatformLayout expected;
        };
        const Case cases[] = {
            // The opening size: the client area of 863 × 547.
            {863, 863, 547, {835, 495, 507, 511, 775, 431}},
            // A frame of 8 px either side: the window is wider than its client area.
            {1016, 1000, 700, {988, 648, 660, 664, 912, 584}},
            // Narrower than 432: the notice box's width is zero or below.
            {432, 432, 300, {404, 248, 260, 264, 344, 0}},
            {300, 300, 200, {272, 148, 160, 164, 212, -132}},
        };
        for (const Case &c : cases)
            QVERIFY2(ql::ui::platformLayout(c.windowWidth, c.clientWidth, c.clientHeight) == c.expected,
                qPrintable(QString::number(c.windowWidth)));
        // A finished page shows as an empty bar.
        for (auto [percent, shown] : {std::pair {0, 0}, {37, 37}, {99, 99}, {100, 0}})
            QCOMPARE(ql::ui::shownProgress(percent), shown);
    }

    void platformWindowFollowsItsSizeQuietly()
    {
        // No gateway: the record is not read and the window stays empty, without a box.
        QTest::mouseClick(find<QPushButton>(QStringLiteral("进入推荐购彩平台")), Qt::LeftButton);
        QWidget *platform = topLevel(QStringLiteral("PlatformWindow"));
        QVERIFY(platform);
        QCOMPARE(platform->windowTitle(), QStringLiteral("购彩平台，有问题请与平台客服联系"));
        QCOMPARE(platform->size(), QSize(863, 547));
        auto *box = find<QWidget>(QStringLiteral("超文本浏览框1"), platform);
        auto *notice = find<QLineEdit>(QStringLiteral("编辑框1"), platform);
        auto *back = find<QPushButton>(QStringLiteral("按钮4"), platform);
        auto *progress = find<QProgressBar>(QStringLiteral("进度条1"), platform);
        // Widths count the window's frame, heights and the back button the client area.
        const int frame = platform->frameGeometry().width() - platform->width();
        QCOMPARE(box->geometry(), QRect(4, 4, 863 + frame - 28, 495));
        QCOMPARE(back->pos(), QPoint(775, 507));
        QCOMPARE(find<QPushButton>(QStringLiteral("按钮1"), platform)->y(), 507);
        QCOMPARE(progress->y(), 511);
        QCOMPARE(notice->width(), 863 + frame - 432);
        // The empty notice says why behind it.
        QTRY_COMPARE(
            notice->toolTip(), QStringLiteral("platform record: unreachable: gateway 127.0.0.1:9: connection refused"));

        // Narrower than the controls: the notice box goes, nothing complains.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        for (int width : {432 - frame, 300, 120}) {
            platform->resize(width, 200);
            QVERIFY(!notice->isVisible());
            QCOMPARE(back->x(), width - 88);
            QCOMPARE(box->height(), 148);
        }
        platform->resize(1000, 600);
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->width(), 1000 + frame - 432);
        QCOMPARE(box->size(), QSize(1000 + frame - 28, 548));
        QVERIFY(messages->texts.isEmpty());
    }
};

QTEST_MAIN(AuxWindowsTests)
#include "auxwindows_tests.moc"
