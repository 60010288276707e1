#include "ui/mainwindow/mainwindow.h"
#include "ui/common/widgets.h"

#include "ui/app/session.h"
#include "ui/common/messages.h"
#include "ui/common/qtext.h"
#include "ui/feed/feedcontroller.h"
#include "ui/mainwindow/drawgridmodel.h"
#include "ui/mainwindow/livedrawview.h"
#include "ui/plantabs/plantabs.h"
#include "ui/searchpanel/searchcontroller.h"
#include "ui/plantabs/planpanel.h"
#include "ui/results/resultpage.h"
#include "ui/searchpanel/searchpanel.h"
#include "ui/settingspage/settingspage.h"
#include "ui/startwindow/startsequence.h"
#include "ui/startwindow/startwindow.h"

#include "cipher/shippedtexts.h"
#include "net/feedfetcher.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace ql::ui {
namespace {

QWidget *framePage(const QString &name)
{
    auto *page = new QWidget;
    page->setObjectName(name);
    return page;
}

}  // namespace

void MainWindow::replacePage(QTabWidget *tabs, int index, QWidget *page)
{
    const QString caption = tabs->tabText(index);
    QWidget *old = tabs->widget(index);
    tabs->removeTab(index);
    tabs->insertTab(index, page, caption);
    delete old;
}

// The pages of the number shrink and the chat sender come with their features; the controls
// other features read already live there.
void MainWindow::buildShrinkAndChatFrames()
{
    auto *shrink = m_upperTabs->widget(3);
    auto *sl = new QHBoxLayout(shrink);
    sl->addWidget(new QLabel(QStringLiteral("当前可统计记录：")));
    sl->addWidget(named(new QLabel(QStringLiteral("126")), QStringLiteral("可过滤数标签")));
    sl->addStretch(1);
    auto *chat = m_upperTabs->widget(4);
    auto *cl = new QVBoxLayout(chat);
    cl->addWidget(named(new QCheckBox(QStringLiteral("开始启动自动发送")), QStringLiteral("开始启动自动发送")));
    cl->addStretch(1);
}

MainWindow::MainWindow(Session &session, Services services, QWidget *parent)
    : QMainWindow(parent), m_session(session), m_services(std::move(services))
{
    setObjectName(QStringLiteral("MainWindow"));
    if (!m_services.fetchers)
        m_services.fetchers = [](const std::atomic<bool> *cancel) { return net::makeFeedFetcher(cancel); };
    if (!m_services.clock)
        m_services.clock = engine::text::localNow;
    buildWindow();
    m_planTabs = new PlanTabs(*this);
    m_search = new SearchController(*this);
    buildStages();
}

MainWindow::~MainWindow() = default;

void MainWindow::buildWindow()
{
    resize(1074, 705);
    auto *central = new QWidget(this);
    setCentralWidget(central);
    auto *columns = new QHBoxLayout(central);
    columns->setContentsMargins(4, 4, 4, 4);

    // Left column: lottery and countdown strip, then the draw records, charts, board, ads.
    auto *left = new QVBoxLayout;
    left->setSpacing(2);
    left->addWidget(buildStatusStrip());
    m_liveDraw = named(new LiveDrawView, QStringLiteral("超文本浏览框1"));
    m_liveDraw->setFixedSize(380, 96);
    left->addWidget(m_liveDraw);
    m_leftTabs = named(new QTabWidget, QStringLiteral("高级选择夹1"));
    m_leftTabs->addTab(buildDrawRecordsPage(), QStringLiteral("开奖记录"));
    m_leftTabs->addTab(framePage(QStringLiteral("图表走势页")), QStringLiteral("图表走势"));
    auto *boardPage = framePage(QStringLiteral("信息发布页"));
    m_infoGrid = named(new QTableWidget(boardPage), QStringLiteral("信息表格"));
    (new QVBoxLayout(boardPage))->addWidget(m_infoGrid);
    m_leftTabs->addTab(boardPage, QStringLiteral("信息发布"));
    m_leftTabs->addTab(framePage(QStringLiteral("推荐广告页")), QStringLiteral("推荐广告"));
    m_leftTabs->setFixedWidth(380);
    left->addWidget(m_leftTabs, 1);
    columns->addLayout(left);

    // Right column: the plan tabs, the start-plan frame, the result/search tabs.
    auto *right = new QVBoxLayout;
    m_upperTabs = named(new QTabWidget, QStringLiteral("选择夹2"));
    const QString upperPages[] = {QStringLiteral("定胆计划"), QStringLiteral("杀胆计划"), QStringLiteral("其它计划"),
                                  QStringLiteral("号码缩水"), QStringLiteral("QQ群发"),   QStringLiteral("软件设定"),
                                  QStringLiteral("广告支持")};
    for (const auto &caption : upperPages)
        m_upperTabs->addTab(framePage(caption + QStringLiteral("页")), caption);
    for (int tab = 0; tab < 3; ++tab)
        replacePage(m_upperTabs, tab, m_planPanels[static_cast<size_t>(tab)] = new PlanPanel(tab));
    replacePage(m_upperTabs, 5, m_settingsPage = new SettingsPage);
    buildShrinkAndChatFrames();
    right->setSpacing(2);
    right->addWidget(m_upperTabs, 3);

    auto *planFrame = named(new QFrame, QStringLiteral("外形框12"));
    planFrame->setAutoFillBackground(true);
    auto *planRow = new QHBoxLayout(planFrame);
    planRow->setContentsMargins(6, 4, 6, 4);
    auto *startPlan = named(new QPushButton(QStringLiteral("开始计划号码")), QStringLiteral("新测试开始计划按钮"));
    planRow->addWidget(startPlan);
    planRow->addStretch(1);
    right->addWidget(planFrame);

    m_lowerTabs = named(new QTabWidget, QStringLiteral("选择夹3"));
    const QString lowerPages[] = {QStringLiteral("显结果"), QStringLiteral("找公式"), QStringLiteral("直选号"),
                                  QStringLiteral("启动首页")};
    for (const auto &caption : lowerPages)
        m_lowerTabs->addTab(framePage(caption + QStringLiteral("页")), caption);
    replacePage(m_lowerTabs, 0, m_resultPage = new ResultPage);
    replacePage(m_lowerTabs, 1, m_searchPanel = new SearchPanel);
    right->addWidget(m_lowerTabs, 2);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(new QLabel(QStringLiteral("版本：")));
    m_versionLabel = named(new QLabel(QStringLiteral("2.2.1")), QStringLiteral("标签59"));
    bottom->addWidget(m_versionLabel);
    auto *exitButton = named(new QPushButton(QStringLiteral("退出软件")), QStringLiteral("按钮2"));
    bottom->addWidget(exitButton);
    right->addLayout(bottom);
    columns->addLayout(right, 1);

    // The exit button ends the process at once, whatever runs.
    connect(exitButton, &QPushButton::clicked, this, [] { std::_Exit(0); });
}

QWidget *MainWindow::buildStatusStrip()
{
    auto *strip = named(new QFrame, QStringLiteral("状态框"));
    strip->setFixedWidth(380);
    auto *grid = new QVBoxLayout(strip);
    grid->setContentsMargins(2, 2, 2, 2);

    auto *row1 = new QHBoxLayout;
    row1->addWidget(new QLabel(QStringLiteral("  彩种：")));
    auto *lottery = named(new QComboBox, QStringLiteral("彩种组合框"));
    lottery->addItems({QStringLiteral("重庆时时彩"), QStringLiteral("江西时时彩")});
    row1->addWidget(lottery);
    row1->addWidget(named(new QPushButton(QStringLiteral("手动更新")), QStringLiteral("手动更新开奖记录")));
    row1->addStretch(1);
    grid->addLayout(row1);

    auto *row2 = new QHBoxLayout;
    row2->addWidget(named(new QLabel(QStringLiteral("开奖倒计时：")), QStringLiteral("标签2")));
    row2->addWidget(named(new QLabel(QStringLiteral("12:26")), QStringLiteral("时标签")));
    row2->addStretch(1);
    row2->addWidget(named(new QLabel(QStringLiteral("检测下期：")), QStringLiteral("标签1")));
    auto *next = named(new QLineEdit, QStringLiteral("编辑框5"));
    next->setMinimumWidth(QFontMetrics(next->font()).horizontalAdvance(QStringLiteral("2015年10月10日10时20分30秒")) + 12);
    row2->addWidget(next);
    grid->addLayout(row2);
    return strip;
}

QWidget *MainWindow::buildDrawRecordsPage()
{
    auto *page = framePage(QStringLiteral("开奖记录页"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    m_loadingLabel = named(new QLabel(QStringLiteral("青鸾计划通正在读入开奖记录中  [ --- ]")), QStringLiteral("标签58"));
    m_loadingLabel->setAlignment(Qt::AlignCenter);
    m_loadingLabel->setVisible(false);
    layout->addWidget(m_loadingLabel);
    m_drawGrid = named(new QTableView, QStringLiteral("表格"));
    layout->addWidget(m_drawGrid, 1);
    // The hidden issue list mirrors the table; views read the same model.
    m_hiddenList = named(new QTableView(page), QStringLiteral("任务列表框"));
    m_hiddenList->setVisible(false);
    return page;
}

void MainWindow::setupDrawGrid()
{
    m_drawModel = new DrawGridModel(m_session.draws(), this);
    m_drawGrid->setModel(m_drawModel);
    m_hiddenList->setModel(m_drawModel);
    m_drawGrid->verticalHeader()->setVisible(false);
    m_drawGrid->verticalHeader()->setDefaultSectionSize(20);
    m_drawGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_drawGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The widths are the grid's design; a wider font still gets room for a whole issue, a
    // whole result and the two-character texts.
    const QFontMetrics fm(m_drawGrid->font());
    const QString samples[DrawGridModel::ColumnCount] = {QStringLiteral("20150101042"), QStringLiteral("88888"),
                                                         QStringLiteral("单"), QStringLiteral("组六"), QStringLiteral("27"),
                                                         QStringLiteral("9"), QStringLiteral("01234"), QStringLiteral("√")};
    for (int c = 0; c < DrawGridModel::ColumnCount; ++c)
        m_drawGrid->setColumnWidth(c, std::max(DrawGridModel::columnWidth(c), fm.horizontalAdvance(samples[c]) + 10));
}

void MainWindow::setupInfoGrid()
{
    // Column 0 of the original grid is a zero-wide row header; the view's own header plays
    // that part here, hidden.
    const struct { const char *header; int width; } columns[] = {
        {"序号", 30}, {"顶", 26}, {"标题", 210}, {"浏览数", 50}, {"发起人", 0}};
    m_infoGrid->setColumnCount(5);
    m_infoGrid->verticalHeader()->setVisible(false);
    for (int c = 0; c < 5; ++c) {
        m_infoGrid->setHorizontalHeaderItem(c, new QTableWidgetItem(QString::fromUtf8(columns[c].header)));
        m_infoGrid->setColumnWidth(c, columns[c].width);
    }
    m_infoGrid->setColumnHidden(4, true);
    m_infoGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void MainWindow::buildStages()
{
    m_stages = {
        {"gateway configuration", [] { return true; }},
        {"title", [this] {
             setWindowTitle(fromGbk(engine::cipher::productTitle()) + QStringLiteral(" V") + m_versionLabel->text());
             return true;
         }},
        {"start pages", [this] {
             m_upperTabs->setCurrentIndex(6);
             m_lowerTabs->setCurrentIndex(3);
             return true;
         }},
        {"settings store", [this] { return openSettingsStore(); }},
        {"program settings", [this] {
             m_session.loadProgramConfig();
             m_feed = new FeedController(*this, m_session.config().sources, m_services.fetchers, m_services.clock);
             addNewDrawActions();
             return true;
         }},
        {"grids", [this] {
             setupDrawGrid();
             setupInfoGrid();
             return true;
         }},
        {"start window", [this] { return runStartWindow(); }},
    };
}

// What follows a new draw, in order: the search stops, the plan of the current plan tab is
// rerun, the report is sent to the chat windows.
void MainWindow::addNewDrawActions()
{
    m_feed->addNewDrawAction([this](engine::draws::LotteryKind) {
        m_search->stopSearch();
        if (m_upperTabs->currentIndex() < 3)
            m_planTabs->runCurrentPlan();
    });
}

bool MainWindow::openSettingsStore()
{
    QString error;
    if (m_session.openStore(&error))
        return true;
    Messages::show(this, QStringLiteral("配置文件读入失败：") + error);
    return false;
}

bool MainWindow::runStartWindow()
{
    StartSequence sequence;
    StartWindow window(sequence, this);
    sequence.addStage(QStringLiteral("status"), [](StartSequence::Context &c) { c.setStatus(QStringLiteral("正在读入数据中...")); });
    sequence.addStage(QStringLiteral("remote clock"), [](StartSequence::Context &) {});
    sequence.addStage(QStringLiteral("page and version"), [](StartSequence::Context &) {});
    sequence.addStage(QStringLiteral("status"), [](StartSequence::Context &c) { c.setStatus(QStringLiteral("正在读入程序配置...")); });
    sequence.addStage(QStringLiteral("configuration"), [](StartSequence::Context &) {});
    sequence.addStage(QStringLiteral("status"), [](StartSequence::Context &c) { c.setStatus(QStringLiteral("正在导入开奖记录....")); });
    sequence.addStage(QStringLiteral("history load"), [load = m_feed->startupLoad()](StartSequence::Context &c) {
        load(c.cancelFlag(), [&c](std::function<void()> work) { c.onUi(std::move(work)); });
    });
    sequence.addStage(QStringLiteral("trend chart"), [](StartSequence::Context &) {});
    sequence.addStage(QStringLiteral("status"), [](StartSequence::Context &c) { c.setStatus(QStringLiteral("初始化完成，请登陆")); });
    sequence.addStage(QStringLiteral("enable buttons"), [&window](StartSequence::Context &c) {
        c.onUi([&window] { window.enableButtons(); });
    });
    sequence.addStage(QStringLiteral("advertisement slots"), [](StartSequence::Context &) {});
    window.exec();
    m_session.setEntered(window.entered());
    return window.entered();
}

MainWindow::StartOutcome MainWindow::runCreationStep()
{
    for (const auto &stage : m_stages) {
        if (!stage.run()) {
            QApplication::processEvents();
            return StartOutcome::Exit;
        }
    }
    return StartOutcome::Show;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
    QApplication::quit();
}

}  // namespace ql::ui
