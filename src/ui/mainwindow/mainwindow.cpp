/*
 * Builds the main window, then wires the draw feed, the plan runner and the search page, the
 * browser boxes and the start sequence. start() opens the settings store, loads the config and
 * restores the UI settings. It then runs the start window's stages: remote clock, pages and
 * version, configuration, the Chongqing history load, and finally enabling the buttons. Feed
 * signals drive the records page, the strip, plan reruns with automatic sending, and the draw
 * popup. They share state through m_reportCurrent, m_unattended, m_unattendedRefusal and
 * m_shownBeforeLoad. Ad slots load only after a completed start, and missing slots are retried on
 * later updates and board visits.
 */
#include "ui/mainwindow/mainwindow.h"

#include "buildinfo.h"

#include "ui/adslots/adslotloader.h"
#include "ui/adslots/adslotspanel.h"
#include "ui/adsupport/adsupportpage.h"
#include "ui/app/session.h"
#include "ui/board/boardpage.h"
#include "ui/browser/browserbox.h"
#include "ui/browser/rightclickfilter.h"
#include "ui/charts/chartpage.h"
#include "ui/chat/chatpage.h"
#include "ui/common/failurelog.h"
#include "ui/common/messages.h"
#include "ui/common/qtext.h"
#include "ui/common/weblinks.h"
#include "ui/common/widgets.h"
#include "ui/dialogs/aboutwindow.h"
#include "ui/dialogs/calculatorwindow.h"
#include "ui/dialogs/drawpopup.h"
#include "ui/dialogs/platformwindow.h"
#include "ui/direct/directpage.h"
#include "ui/drawrecords/drawgridmodel.h"
#include "ui/drawrecords/drawrecordspage.h"
#include "ui/feed/drawfeed.h"
#include "ui/feed/feedstrip.h"
#include "ui/mainwindow/attentionframe.h"
#include "ui/mainwindow/tabs.h"
#include "ui/plantabs/planpanel.h"
#include "ui/plantabs/planrunner.h"
#include "ui/results/resultpage.h"
#include "ui/searchpanel/searchpage.h"
#include "ui/settingspage/settingspage.h"
#include "ui/shrink/shrinkpage.h"
#include "ui/startwindow/remotestart.h"
#include "ui/startwindow/startsequence.h"
#include "ui/startwindow/startwindow.h"

#include "platform/machineid.h"

#include "cipher/shippedtexts.h"
#include "feed/parsers.h"
#include "gateway/board.h"
#include "gateway/remoteconfig.h"
#include "plans/currentplan.h"
#include "plans/planmessages.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstdlib>
#include <utility>

namespace ql::ui {

namespace plans = engine::plans;
using engine::draws::LotteryKind;

namespace {

const QString kVersion = QString::fromUtf8(build::kVersion.data(), static_cast<qsizetype>(build::kVersion.size()));
const QString kLoadingStatus = QStringLiteral("正在导入开奖记录....");

} // namespace

MainWindow::MainWindow(Session &session, Services services, QWidget *parent)
    : QMainWindow(parent)
    , m_session(session)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("MainWindow"));
    // The model must exist before buildWindow, because the records and shrink pages take it.
    m_drawModel = new DrawGridModel(m_session.draws(), this);
    // Write failures from both the store writer and the config writer surface as a message box
    // over this window.
    for (StoreWriter *writer : {&m_session.storeWriter(), &m_session.configWriter()})
        connect(writer, &StoreWriter::failed, this, [this](const QString &message) { Messages::show(this, message); });
    m_feed = new DrawFeed(m_session.draws(), m_services.fetchers, m_services.clock, m_session.blockingPool(), this);
    buildWindow();
    // wireFeed connects lambdas that use m_planRunner, which wirePlansAndSearch only creates next.
    // This works because those lambdas run only when feed signals fire later.
    wireFeed();
    wirePlansAndSearch();
    wireBrowsers();
}

MainWindow::~MainWindow() = default;

void MainWindow::buildWindow()
{
    resize(1074, 705);
    auto *central = new QWidget(this);
    setCentralWidget(central);
    auto *columns = new QHBoxLayout(central);
    columns->setContentsMargins(4, 4, 4, 4);
    columns->addWidget(buildLeftColumn());
    columns->addWidget(buildRightColumn(), 1);
}

// The lottery and countdown strip, the live-draw box, then the draw records, charts, board
// and recommendations.
QWidget *MainWindow::buildLeftColumn()
{
    auto *column = new QWidget;
    column->setFixedWidth(380);
    auto *left = new QVBoxLayout(column);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(2);
    m_strip = new FeedStrip;
    left->addWidget(m_strip);
    left->addWidget(buildLiveDraw());
    m_leftTabs = named(new QTabWidget, QStringLiteral("高级选择夹1"));
    m_records = new DrawRecordsPage(m_drawModel);
    m_leftTabs->insertTab(DrawRecordsTab, m_records, QStringLiteral("开奖记录"));
    m_charts = new ChartPage(m_session.draws());
    m_leftTabs->insertTab(ChartsTab, m_charts, QStringLiteral("图表走势"));
    m_board = new BoardPage(m_session.gateway(), m_session.blockingPool(), m_services.clock, platform::machineIdentity);
    m_leftTabs->insertTab(BoardTab, m_board, QStringLiteral("信息发布"));
    m_chatBox = named(new BrowserBox, QStringLiteral("聊天超文本浏览框"));
    m_leftTabs->insertTab(RecommendTab, m_chatBox, QStringLiteral("推荐广告"));
    left->addWidget(m_leftTabs, 1);
    return column;
}

// The plan tabs, the start-plan frame, the result and search tabs, the version and the exit.
QWidget *MainWindow::buildRightColumn()
{
    auto *column = new QWidget;
    auto *right = new QVBoxLayout(column);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(2);

    m_upperTabs = named(new QTabWidget, QStringLiteral("选择夹2"));
    const QString planCaptions[kPlanTabCount]
        = {QStringLiteral("定胆计划"), QStringLiteral("杀胆计划"), QStringLiteral("其它计划")};
    for (int tab = 0; tab < kPlanTabCount; ++tab) {
        m_planPanels[static_cast<std::size_t>(tab)] = new PlanPanel(tab, m_session.store(), m_session.draws());
        m_upperTabs->insertTab(tab, m_planPanels[static_cast<std::size_t>(tab)], planCaptions[tab]);
    }
    m_shrink = new ShrinkPage(m_session.draws(), m_drawModel);
    m_upperTabs->insertTab(ShrinkTab, m_shrink, QStringLiteral("号码缩水"));
    m_chat = new ChatPage(m_services.chatWindows);
    m_upperTabs->insertTab(ChatTab, m_chat, QStringLiteral("QQ群发"));
    m_settingsPage = new SettingsPage;
    m_upperTabs->insertTab(SettingsTab, m_settingsPage, QStringLiteral("软件设定"));
    // The ad slots above the maker's page.
    auto *adsTab = new QWidget;
    auto *adsLayout = new QVBoxLayout(adsTab);
    adsLayout->setContentsMargins(0, 0, 0, 0);
    m_adSlots = new AdSlotsPanel;
    adsLayout->addWidget(m_adSlots);
    m_adSupport = new AdSupportPage;
    adsLayout->addWidget(m_adSupport, 1);
    connect(m_adSlots, &AdSlotsPanel::linkOpened, this, [](const QString &address) { openWebAddress(address); });
    m_upperTabs->insertTab(AdsTab, adsTab, QStringLiteral("广告支持"));
    right->addWidget(m_upperTabs, 3);

    m_attention = new AttentionFrame;
    auto *planRow = new QHBoxLayout(m_attention);
    planRow->setContentsMargins(6, 4, 6, 4);
    auto *startPlan = named(new QPushButton(QStringLiteral("开始计划号码")), QStringLiteral("新测试开始计划按钮"));
    planRow->addWidget(startPlan);
    planRow->addStretch(1);
    right->addWidget(m_attention);
    connect(startPlan, &QPushButton::clicked, this, [this] { runCurrentPlan(RunBy::User); });

    m_lowerTabs = named(new QTabWidget, QStringLiteral("选择夹3"));
    m_resultPage = new ResultPage;
    m_searchPage = new SearchPage(m_session.store(), m_session.draws());
    m_lowerTabs->insertTab(ResultsTab, m_resultPage, QStringLiteral("显结果"));
    m_lowerTabs->insertTab(SearchTab, m_searchPage, QStringLiteral("找公式"));
    m_direct = new DirectPage;
    m_lowerTabs->insertTab(DirectTab, m_direct, QStringLiteral("直选号"));
    m_homeBox = named(new BrowserBox, QStringLiteral("超文本浏览框3"));
    m_lowerTabs->insertTab(HomeTab, m_homeBox, QStringLiteral("启动首页"));
    right->addWidget(m_lowerTabs, 2);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(buildWindowButtons());
    bottom->addStretch(1);
    bottom->addWidget(new QLabel(QStringLiteral("版本：")));
    bottom->addWidget(named(new QLabel(kVersion), QStringLiteral("标签59")));
    auto *exitButton = named(new QPushButton(QStringLiteral("退出软件")), QStringLiteral("按钮2"));
    bottom->addWidget(exitButton);
    right->addLayout(bottom);
    // The exit button ends the process at once, whatever runs; only the settings the user
    // changed are let reach the disk first.
    connect(exitButton, &QPushButton::clicked, this, [this] {
        // The check is repeated on each writer's idle signal, so the process ends only once
        // neither writer is busy. std::_Exit skips destructors and atexit handlers.
        auto exitWhenWritten = [this] {
            if (!m_session.storeWriter().busy() && !m_session.configWriter().busy())
                std::_Exit(0);
        };
        exitWhenWritten();
        for (StoreWriter *writer : {&m_session.storeWriter(), &m_session.configWriter()})
            connect(writer, &StoreWriter::idle, this, exitWhenWritten);
    });
    return column;
}

// The live-draw page and its reload button. The page is the draw source's own: it is not
// guarded against right clicks.
QWidget *MainWindow::buildLiveDraw()
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_liveDraw = named(new BrowserBox, QStringLiteral("超文本浏览框1"));
    m_liveDraw->setFixedHeight(96);
    layout->addWidget(m_liveDraw);
    auto *reload = named(new QPushButton(QStringLiteral("刷新视频")), QStringLiteral("手动刷新实时开奖视频"));
    layout->addWidget(reload, 0, Qt::AlignRight);
    connect(reload, &QPushButton::clicked, m_liveDraw, &BrowserBox::reload);
    return box;
}

// The buttons of the small windows: about, the betting calculator and the betting platform.
QWidget *MainWindow::buildWindowButtons()
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *about = named(new QPushButton(QStringLiteral("关于本程序")), QStringLiteral("关于本程序"));
    auto *calculator = named(new QPushButton(QStringLiteral("倍投工具")), QStringLiteral("倍投工具"));
    auto *platform = named(new QPushButton(QStringLiteral("进入推荐\r\n购彩平台")), QStringLiteral("进入推荐购彩平台"));
    for (QPushButton *b : {about, calculator, platform})
        layout->addWidget(b);
    connect(about, &QPushButton::clicked, this, [this] {
        const auto &pages = m_session.config().pages;
        auto *window
            = new AboutWindow(kVersion, QString::fromStdString(pages.site), QString::fromStdString(pages.forum), this);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
    });
    connect(calculator, &QPushButton::clicked, this, &MainWindow::openCalculator);
    connect(platform, &QPushButton::clicked, this, &MainWindow::openPlatform);
    return row;
}

void MainWindow::wireBrowsers()
{
    m_rightClicks = new RightClickFilter(this);
    // Which boxes a finished page guards: a box's render widgets come with its pages.
    auto guard = [this](BrowserBox *finished, std::initializer_list<BrowserBox *> boxes) {
        // The list is copied into a vector because the initializer_list's backing array does not
        // outlive this call, while the connection keeps the list.
        const std::vector<BrowserBox *> list(boxes);
        connect(finished, &BrowserBox::downloadFinished, this, [this, list] {
            for (BrowserBox *box : list)
                m_rightClicks->hook(box);
        });
    };
    BrowserBox *adBox = m_adSupport->browser();
    // Only these three boxes get back navigation; the live-draw box does not.
    for (BrowserBox *box : {adBox, m_chatBox, m_homeBox})
        box->allowBack();
    guard(adBox, {adBox, m_chatBox, m_homeBox});
    guard(m_chatBox, {adBox, m_chatBox});
    guard(m_homeBox, {m_homeBox});

    // The popup opens through a queued-free direct signal, so askForPopup callers reach
    // showDrawPopup synchronously.
    connect(this, &MainWindow::popupRequested, this, &MainWindow::showDrawPopup);
}

void MainWindow::setAdSupportAddress(const QString &address)
{
    m_adSupport->setAddress(address);
}

void MainWindow::setStartPageAddress(const QString &address)
{
    m_homeBox->navigate(address);
}

void MainWindow::setRecommendPageAddress(const QString &address)
{
    // The address is kept even when the tab is hidden; onLeftTabChanged navigates to it once the
    // tab is shown.
    m_adPageAddress = address;
    if (m_leftTabs->currentIndex() == RecommendTab)
        m_chatBox->navigate(address);
}

void MainWindow::askForPopup()
{
    // The settings page decides whether a popup is wanted at all; without it the request goes
    // nowhere.
    if (m_settingsPage->popupWanted())
        emit popupRequested();
}

void MainWindow::showDrawPopup()
{
    const auto &draws = m_session.draws();
    // With no draws there is nothing to show, and no popup window is created.
    if (draws.drawCount() == 0)
        return;
    // The popup is created on first use and reused afterwards, showing the first row's issue and
    // result.
    if (!m_popup)
        m_popup = new DrawPopup(this);
    m_popup->open(fromGbk(draws.issueAt(0)), fromGbk(draws.resultAt(0)));
}

void MainWindow::openCalculator()
{
    // The calculator window is created once and reopened with the current calculator page address
    // while it exists.
    if (!m_calculator) {
        m_calculator = new CalculatorWindow(this);
        m_calculator->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_calculator->open(QString::fromStdString(m_session.config().pages.calculatorPage()));
}

void MainWindow::openPlatform()
{
    if (!m_platform) {
        m_platform = new PlatformWindow(m_session.gateway(), m_session.blockingPool(), this);
        m_platform->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_platform->open();
}

void MainWindow::wireFeed()
{
    // The feed first gets the current settings; the connections below carry later changes.
    m_feed->setAdjustmentText(m_settingsPage->adjustment());
    m_feed->setUseLine2(m_settingsPage->useLine2());

    connect(m_strip, &FeedStrip::manualUpdateClicked, this, &MainWindow::startManualUpdate);
    // The picked kind is not forwarded: startManualUpdate reads the strip's lottery, which already
    // shows the pick.
    connect(m_strip, &FeedStrip::lotteryPicked, this, &MainWindow::startManualUpdate);
    connect(m_settingsPage, &SettingsPage::adjustmentChanged, m_feed, &DrawFeed::setAdjustmentText);
    connect(m_settingsPage, &SettingsPage::useLine2Toggled, m_feed, &DrawFeed::setUseLine2);
    connect(m_settingsPage, &SettingsPage::reimportClicked, this, [this] {
        // A re-import always reloads Chongqing, whatever lottery was selected.
        m_strip->selectLottery(LotteryKind::Chongqing);
        startManualUpdate();
    });
    // The test looks for the lottery the table holds, the one shown: a draw of the other would
    // be merged into it.
    connect(m_settingsPage, &SettingsPage::testLineClicked, m_feed, &DrawFeed::checkNow);
    connect(m_settingsPage, &SettingsPage::applyAdjustmentClicked, this, [this] {
        // applyAdjustment returns false when the next-check text cannot be parsed, and only then
        // the format hint appears.
        if (!m_feed->applyAdjustment(m_strip->nextCheckText()))
            Messages::show(this, QStringLiteral("检测下期时间的格式不对，请按“2015年10月10日10时20分”的格式填写。"));
    });

    connect(m_feed, &DrawFeed::loadStarted, this, [this](LotteryKind kind) {
        // The live-draw page switches to the lottery being loaded, and the update button stays
        // disabled until historyKept or historyLoaded.
        m_records->showLoading();
        m_strip->setLoading(true);
        showLiveDraw(kind);
    });
    connect(m_feed, &DrawFeed::loadingIssue, m_records, &DrawRecordsPage::showLoadingIssue);
    connect(m_feed, &DrawFeed::loadEnded, m_records, &DrawRecordsPage::showLoadProblem);
    // A load that fell short kept the draws held, and with them the report over them. A switch
    // of lottery that fell short goes back to the lottery held: what is shown is what is held.
    connect(m_feed, &DrawFeed::historyKept, this, [this](LotteryKind held) {
        m_strip->setLoading(false);
        m_records->showGrid();
        // For example, a failed switch from Chongqing to Jiangxi puts the box back on Chongqing
        // and reloads Chongqing's live page.
        if (m_strip->lottery() != held) {
            m_strip->selectLottery(held);
            showLiveDraw(held);
        }
    });
    connect(m_feed, &DrawFeed::historyLoaded, this, [this](LotteryKind kind) {
        // Clearing this keeps an automatic send from sending a report made over the replaced
        // table.
        m_reportCurrent = false;
        // The report spoke of the table now gone, and so does a plan still being walked.
        m_planRunner->cancel();
        m_resultPage->clear();
        for (PlanPanel *panel : m_planPanels)
            panel->resetStartIssue();
        m_searchPage->historyLoaded();
        m_strip->setLoading(false);
        m_records->showGrid();
        // An empty table shows a notice built from the configured sources and the config file
        // path.
        if (m_session.draws().drawCount() == 0)
            m_records->showNoDrawsNotice(QString::fromStdString(engine::config::noDrawsNotice(
                m_session.config().sources, m_session.paths().configPath().toStdString())));
        // A reload of the lottery shown that brings a newer draw brings the draw popup too; the
        // start's load and a switch of lottery bring none (their newest draw is no news).
        const std::string newest = m_session.draws().newestIssue();
        // Example: Chongqing shown with newest issue A, and a reload brings B newer than A, so the
        // popup opens. A switch to Jiangxi fails the kind test, and the first load fails the
        // empty-issue test.
        if (m_shownBeforeLoad.kind == kind && !m_shownBeforeLoad.newestIssue.empty()
            && engine::feed::issueIsNewer(newest, m_shownBeforeLoad.newestIssue))
            askForPopup();
        m_shownBeforeLoad = {kind, newest};
    });
    // What follows a new draw, in order: the search stops, the plan of the current plan tab
    // is rerun, the report goes to the ticked chat windows once that run has shown it. With
    // automatic sending on and another page in front, the last plan run is rerun all the same:
    // a report sent as current must speak of this draw.
    connect(m_feed, &DrawFeed::newDrawAdded, this, [this](LotteryKind kind) {
        m_searchPage->stopSearch();
        m_reportCurrent = false;
        const bool autoSend = m_chat->autoSendOn();
        // With automatic sending on nobody may be there: what the rerun refuses goes to the
        // QQ群发 status line, not into a box, and the next draw tries again.
        m_unattended = autoSend;
        m_unattendedRefusal.clear();
        // runCurrentPlan with RunBy::NewDraw leaves m_unattended as set above; only RunBy::User
        // clears it.
        if (isPlanTab(m_upperTabs->currentIndex()))
            runCurrentPlan(RunBy::NewDraw);
        else if (autoSend)
            m_planRunner->rerunLast();
        if (autoSend) {
            // A Done result in showPlanRun sets m_reportCurrent. A refusal reaches
            // m_unattendedRefusal through sayAboutRun, and only the first one is kept. This
            // callback chooses between send, refusal status and the no-plan status.
            m_planRunner->afterRun([this] {
                m_unattended = false;
                if (m_reportCurrent)
                    m_chat->sendToTicked(m_resultPage->text());
                else if (!m_unattendedRefusal.isEmpty())
                    m_chat->showStatus(QStringLiteral("本期计划未能运行（") + m_unattendedRefusal
                        + QStringLiteral("），未自动发送，下期开奖时再试。"));
                else
                    m_chat->showStatus(QStringLiteral("没有本期的计划可发送（请先运行一次计划），未自动发送。"));
            });
        }
        // Recording the new newest issue here keeps a later reload of the same lottery from
        // opening the popup again for this draw.
        m_shownBeforeLoad = {kind, m_session.draws().newestIssue()};
        askForPopup();
    });
    // The chart follows the first import and every new draw, not a later reload.
    connect(m_feed, &DrawFeed::historyLoaded, m_charts, &ChartPage::showNewest, Qt::SingleShotConnection);
    connect(m_feed, &DrawFeed::newDrawAdded, m_charts, &ChartPage::showNewest);
    // Each countdown second recolours the attention frame behind the start-plan button.
    connect(m_feed, &DrawFeed::secondTicked, m_attention, &AttentionFrame::flicker);
    connect(m_feed, &DrawFeed::countdownChanged, m_strip, &FeedStrip::setCountdown);
    // The strip re-emits even when the text is unchanged, so every write can lead to a popup
    // request.
    connect(m_feed, &DrawFeed::nextCheckTimeWritten, m_strip, &FeedStrip::writeNextCheck);
    connect(m_feed, &DrawFeed::lineTextChanged, m_settingsPage, &SettingsPage::setLineText);
}

void MainWindow::onLeftTabChanged(int index)
{
    // The recommendation page loads while it is shown and is let go of otherwise.
    m_chatBox->navigate(index == RecommendTab ? m_adPageAddress : QString());
    if (index != BoardTab)
        return;
    // The board opens once the slots are in: until then the gateway's answers are not known.
    if (!m_adSlotsLoaded) {
        Messages::show(this, fromGbk(engine::gateway::boardmessages::notReady()));
        // Going back to the records tab keeps the board from showing unloaded content, and the
        // slot load is retried now.
        m_leftTabs->setCurrentIndex(DrawRecordsTab);
        reloadMissingAdSlots();
        return;
    }
    m_board->opened();
}

void MainWindow::wirePlansAndSearch()
{
    m_planRunner = new PlanRunner(m_session.draws(), m_session.store(), m_session.blockingPool(), this);
    m_planRunner->setObjectName(QStringLiteral("planRunner"));
    connect(m_planRunner, &PlanRunner::finished, this, &MainWindow::showPlanRun);
    connect(m_planRunner, &PlanRunner::failed, this, &MainWindow::sayAboutRun);
    connect(m_leftTabs, &QTabWidget::currentChanged, this, &MainWindow::onLeftTabChanged);
    connect(m_upperTabs, &QTabWidget::currentChanged, this, &MainWindow::onUpperTabChanged);
    for (PlanPanel *panel : m_planPanels) {
        connect(panel, &PlanPanel::searchRequested, this, [this](const engine::search::SearchSeed &seed) {
            // The lower tabs switch to search before seeding, so the seeded page is the one in
            // front.
            m_lowerTabs->setCurrentIndex(SearchTab);
            m_searchPage->seedFrom(seed);
        });
    }
    connect(m_searchPage, &SearchPage::formulaChosen, this, [this](const engine::search::FormulaHandOver &handOver) {
        // The formula's plan kind picks the plan tab. That tab must be current before
        // runCurrentPlan, which reads the current tab.
        const int tab = plans::kindInfo(handOver.kind).tab;
        m_planPanels[static_cast<std::size_t>(tab)]->takeFormula(handOver);
        m_upperTabs->setCurrentIndex(tab);
        runCurrentPlan(RunBy::User);
    });
    connect(m_searchPage, &SearchPage::planRunRequested, this, [this] { runCurrentPlan(RunBy::User); });
    connect(m_chat, &ChatPage::testSendClicked, this, [this] { m_chat->sendToTicked(m_resultPage->text()); });
    connect(m_shrink, &ShrinkPage::numbersReady, this, [this](const QString &text, const QString &summary) {
        m_lowerTabs->setCurrentIndex(DirectTab);
        m_direct->showNumbers(text, summary);
    });
}

void MainWindow::onUpperTabChanged(int index)
{
    // Visiting a plan tab lets its panel refresh. Choosing the ads tab brings the start page to
    // the front below it.
    if (isPlanTab(index))
        m_planPanels[static_cast<std::size_t>(index)]->visit();
    else if (index == AdsTab)
        m_lowerTabs->setCurrentIndex(HomeTab);
}

void MainWindow::startManualUpdate()
{
    // The record count comes from the settings page at the moment of the click.
    m_feed->startLoad(m_strip->lottery(), m_settingsPage->recordCount());
    // This does nothing before a completed start, while slots are loading, or once they are in.
    reloadMissingAdSlots();
}

void MainWindow::showLiveDraw(LotteryKind kind)
{
    m_liveDraw->navigate(QString::fromStdString(engine::feed::videoPageUrl(kind, m_session.config().sources)));
}

void MainWindow::sayAboutRun(const QString &text)
{
    // A user is assumed present, so the text goes into a box. Unattended, it is logged, and only
    // the first text of this draw is kept for the status line.
    if (!m_unattended) {
        Messages::show(this, text);
        return;
    }
    qWarning("plan rerun at a new draw: %s", qPrintable(text));
    if (m_unattendedRefusal.isEmpty())
        m_unattendedRefusal = text;
}

void MainWindow::runCurrentPlan(RunBy by)
{
    // A user's own run clears the unattended mode a new draw may have left on, so its refusals
    // show in boxes.
    if (by == RunBy::User)
        m_unattended = false;
    const int tab = m_upperTabs->currentIndex();
    // With a non-plan tab in front there is nothing to run, and the refusal goes through
    // sayAboutRun like any other.
    if (!isPlanTab(tab)) {
        sayAboutRun(fromGbk(plans::messages::noPlanKind()));
        return;
    }
    // Every panel resolves its start issue, not only the one being run.
    for (PlanPanel *panel : m_planPanels)
        panel->resolveStartIssue();
    // The results tab is brought forward before the run, so its output lands in view.
    m_lowerTabs->setCurrentIndex(ResultsTab);
    m_planRunner->run(m_planPanels[static_cast<std::size_t>(tab)]->inputs());
}

void MainWindow::showPlanRun(const plans::CurrentPlanRun &out)
{
    m_searchPage->showTestedPositions(out.searchBoxes);
    // Only Done marks the report as current; a stopped run shows nothing and leaves the old report
    // as it is.
    switch (out.run.status) {
    case plans::RunStatus::NoStartIssue:
        sayAboutRun(fromGbk(plans::messages::noStartIssue()));
        break;
    case plans::RunStatus::NoPositionTicked:
        sayAboutRun(fromGbk(plans::messages::noPositionTicked()));
        break;
    case plans::RunStatus::Done:
        m_resultPage->showReport(
            fromGbk(out.run.text), static_cast<int>(out.run.runningLine), static_cast<int>(out.run.summaryLine));
        m_resultPage->setStatistics(fromGbk(plans::statisticsLine(out.run.statistics)));
        m_reportCurrent = true;
        break;
    case plans::RunStatus::Stopped:
        break;
    }
    if (!out.unstoredFormula.empty()) {
        // Said once for a formula: the reruns at every new draw have nothing new to say.
        if (out.unstoredFormula != m_unstoredFormulaShown)
            sayAboutRun(QString::fromStdString(out.stored->error()));
        // Remembering the formula keeps reruns with the same unstored formula silent. A different
        // formula is reported once again.
        m_unstoredFormulaShown = out.unstoredFormula;
    } else if (out.stored && !out.stored->ok()) {
        sayAboutRun(QString::fromStdString(out.stored->error()));
    }
}

void MainWindow::start()
{
    setWindowTitle(fromGbk(engine::cipher::productTitle()) + QStringLiteral(" V") + kVersion);
    m_upperTabs->setCurrentIndex(AdsTab);
    m_lowerTabs->setCurrentIndex(HomeTab);
    // If the store cannot be opened, the message box ends the start by emitting started(false)
    // once it is answered.
    if (!openSettingsStore())
        return;
    m_session.loadProgramConfig();
    // What the user set last time, then every change kept as it is made.
    m_settingsPage->restore(m_session.config().ui);
    // The connection is made only after the restore, so only changes made from then on are saved
    // through it.
    connect(m_settingsPage, &SettingsPage::settingsChanged, this,
        [this] { m_session.saveUiSettings(m_settingsPage->settings()); });
    // Said once a start: a key that was not used leaves the program unable to read the gateway.
    for (const std::string &problem : m_session.config().problems)
        Messages::show(this, QString::fromStdString(problem));
    // The feed gets the configured sources before the start window runs its history load stage.
    m_feed->setSources(m_session.config().sources);
    m_chat->setFilter(m_session.config().chat);
    m_adSlots->setContactAddress(
        QString::fromStdString(m_session.config().gateway.sitePage(engine::config::kContactPagePath)));
    openStartWindow();
}

bool MainWindow::openSettingsStore()
{
    QString error;
    if (m_session.openStore(&error))
        return true;
    // The program ends once the user has read why.
    Messages::show(this, QStringLiteral("配置文件读入失败：") + error, [this] { emit started(false); });
    return false;
}

void MainWindow::openStartWindow()
{
    // Both objects live until the start window closes, when they are deleted later together.
    auto *sequence = new StartSequence(this);
    auto *window = new StartWindow(*sequence, this);
    window->setSiteAddress(QString::fromStdString(m_session.config().pages.site));
    addRemoteStages(sequence, window);
    // Each status precedes the stages it labels. The history load is added after the remote
    // stages, so it runs after the configuration has been read.
    sequence->addStatus(kLoadingStatus);
    sequence->addStage(QStringLiteral("history load"), [this, sequence] {
        // While it waits, the source it waits for is one click behind the status.
        auto awaited = std::make_shared<QMetaObject::Connection>();
        *awaited = connect(m_feed, &DrawFeed::sourceAwaited, sequence, [sequence](const QString &host) {
            sequence->showStatus(kLoadingStatus, QStringLiteral("等待 ") + host + QStringLiteral(" 应答"));
        });
        // The continuation runs in the sequence's context, and the returned future is what the
        // sequence waits on.
        return m_feed->startLoad(LotteryKind::Chongqing, m_settingsPage->recordCount()).then(sequence, [awaited] {
            QObject::disconnect(*awaited);
        });
    });
    sequence->addStatus(QStringLiteral("初始化完成，请登陆"));
    // This last stage only enables the start window's buttons and has nothing to wait for.
    sequence->addStage(QStringLiteral("enable buttons"), [window] {
        window->enableButtons();
        return QFuture<void>();
    });
    // A cancelled sequence, such as one stopped for a newer version or a low check number, never
    // starts the ad slots.
    connect(sequence, &StartSequence::finished, this, [this](bool completed) {
        if (completed)
            startAdSlots();
    });
    // The window's answer becomes started(); entered tells whether the user got past the start
    // window.
    connect(window, &StartWindow::closed, this, [this, window, sequence](bool entered) {
        window->deleteLater();
        sequence->deleteLater();
        emit started(entered);
    });
    window->show();
}

// The clock, the pages and version, then the configuration. A newer version or a check number
// below the lowest ends the sequence; an unreachable gateway changes nothing.
void MainWindow::addRemoteStages(StartSequence *sequence, StartWindow *window)
{
    namespace gw = engine::gateway;
    m_remote = new RemoteStart(m_session.gateway(), m_session.blockingPool(), m_services.clock, this);
    connect(m_remote, &RemoteStart::failed, window, &StartWindow::addReason);
    sequence->addStatus(QStringLiteral("正在读入数据中..."));
    // The clock read here also supplies m_remote->clockText(), which the ad slot loads use later.
    sequence->addStage(QStringLiteral("remote clock"), [this] { return m_remote->readClock(); });
    sequence->addStage(QStringLiteral("pages and version"), [this, sequence, window] {
        return m_remote->readPages([this, sequence, window](const gw::AdRecord &ad) {
            QStringList pages;
            for (const std::string &page : ad.pages)
                pages.append(fromGbk(page));
            window->setPageAddresses(pages);
            // QStringList::value returns an empty string when fewer than four pages came back.
            setAdSupportAddress(pages.value(3));
            // An older or equal latest version lets the sequence go on; only a newer one stops it.
            if (!gw::isNewerVersion(ad.latestVersion, kVersion.toStdString()))
                return;
            // Cancelling the sequence stops the remaining stages, including the history load.
            sequence->cancel();
            // The box is answered first: only then the site opens and the window says why it
            // can go no further.
            Messages::showTitled(window, fromGbk(gw::newVersionTitle()),
                fromGbk(gw::newVersionMessage(kVersion.toStdString(), ad.latestVersion, gw::kServiceContactNumber)),
                [window = QPointer<StartWindow>(window), latest = ad.latestVersion] {
                    // The QPointer covers the start window being closed before the box is
                    // answered.
                    if (!window)
                        return;
                    openWebAddress(window->siteAddress());
                    window->showOutdated(fromGbk(gw::outdatedStatus(latest)));
                });
        });
    });
    sequence->addStatus(QStringLiteral("正在读入程序配置..."));
    sequence->addStage(QStringLiteral("configuration"), [this, sequence, window] {
        return m_remote->readConfig([this, sequence, window](const gw::StartConfig &config) {
            // A check number below the lowest cancels the sequence, and answering the box rejects
            // the start window.
            if (gw::checkNumber(config.checkNumberText) < gw::kLowestCheckNumber) {
                sequence->cancel();
                Messages::show(
                    window, QStringLiteral("数据读取错误，请退出程序再试！"), [window] { window->reject(); });
                return;
            }
            m_resultPage->showNotice(fromGbk(config.resultBoxText));
            // An empty ad page hides the recommendation tab entirely instead of leaving it blank.
            if (config.adPage.empty())
                m_leftTabs->setTabVisible(RecommendTab, false);
            else
                setRecommendPageAddress(fromGbk(config.adPage));
            setStartPageAddress(fromGbk(config.startPage));
        });
    });
}

// After a start that went through: the slots fill from the gateway on the blocking pool.
void MainWindow::startAdSlots()
{
    m_adLoader = new AdSlotLoader(m_session.gateway(), m_session.blockingPool(), this);
    // The loading flag is cleared on every reply, so a failed load can be retried by
    // reloadMissingAdSlots.
    connect(m_adLoader, &AdSlotLoader::loaded, this, [this](const SlotLoad &load) {
        m_adSlotsLoading = false;
        m_adSlots->apply(load);
        // Any notice from the gateway is shown, whether or not the slots were read.
        if (!load.notice.empty())
            Messages::show(this, fromGbk(load.notice));
        // std::exchange returns the old flag, so the failure box appears only for the first
        // failure. Later failed retries stay silent.
        if (load.adsRead)
            m_adSlotsLoaded = true;
        else if (!std::exchange(m_adSlotsFailureSaid, true))
            Messages::showWithDetails(this, QStringLiteral("取回数据错"), // the retries fail quietly
                failureReasons("ad slots", load.failures));
    });
    reloadMissingAdSlots();
}

void MainWindow::reloadMissingAdSlots()
{
    // The loader exists only after a completed start, and the flags stop a second load while one
    // is running or after success.
    if (!m_adLoader || m_adSlotsLoaded || m_adSlotsLoading)
        return;
    m_adSlotsLoading = true;
    // The slot load is stamped with the clock text read from the gateway during the start.
    m_adLoader->start(m_remote->clockText());
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Closing the window quits the whole application, not just hiding this window.
    event->accept();
    QApplication::quit();
}

} // namespace ql::ui
