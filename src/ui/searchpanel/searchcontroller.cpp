/*
 * Drives the formula search panel. It fills the panel from a chosen kind's stored record, starts
 * and stops the SearchLoop, polls the loop every 100 ms for new rows while it runs, sorts the
 * result list, and passes settings between the search panel and the plan tabs in both directions.
 * The toggle button's caption serves as the running state, so the caption and the poll timer
 * change together. Kind list indexes map to plan tabs by fixed ranges, with separator entries
 * between them.
 */
#include "ui/searchpanel/searchcontroller.h"

#include "ui/app/session.h"
#include "ui/common/messages.h"
#include "ui/common/qtext.h"
#include "ui/common/selectors.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/plantabs/planpanel.h"
#include "ui/plantabs/plantabs.h"
#include "ui/searchpanel/searchpanel.h"

#include "plans/panelrules.h"
#include "plans/plankind.h"
#include "search/searchloop.h"
#include "search/searchpanelrules.h"
#include "text/gbk.h"
#include "text/texts.h"

#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

namespace ql::ui {

namespace plans = engine::plans;
namespace search = engine::search;

namespace {

// The toggle's caption is the running state: kStop shown means a search is going.
const QString kStart = QStringLiteral("开始搜索");
const QString kStop = QStringLiteral("停止搜索");
// The text of the kind list's separator entries; selectSearchKind looks up no record for it.
const QString kSeparator = QStringLiteral("--------");

// Kinds of the search list by index: 0-5 belong to tab 0, 7-11 to tab 1, 13-16 to tab 2;
// 6 and 12 are separators.
int tabOfSearchIndex(int index)
{
    // For example, index 9 gives tab 1, while 6, 12 and any negative index give -1; every index
    // above 12 gives tab 2.
    if (index >= 0 && index < 6)
        return 0;
    if (index >= 7 && index <= 11)
        return 1;
    if (index > 12)
        return 2;
    return -1;
}

std::size_t gbkCharacters(std::string_view s)
{
    std::size_t n = 0;
    // n counts one character per step, and i advances by the length gbkLeadLength reports for the
    // byte at i, so the result counts characters, not bytes.
    for (std::size_t i = 0; i < s.size(); ++n)
        i += static_cast<std::size_t>(engine::text::gbkLeadLength(static_cast<unsigned char>(s[i])));
    return n;
}

// A row of 搜索列表框; the formula column is narrow, so the whole formula is its tooltip.
QTreeWidgetItem *rowItem(const search::SearchRow &row)
{
    // Columns in order: formula, rate, plan and opened texts.
    auto *item = new QTreeWidgetItem(
        QStringList{fromGbk(row.formula), fromGbk(row.rateText), fromGbk(row.planText), fromGbk(row.openedText)});
    item->setToolTip(0, item->text(0));
    return item;
}

}  // namespace

SearchController::SearchController(MainWindow &window)
    : QObject(&window), m_window(window), m_panel(window.searchPanel()),
      m_loop(std::make_unique<search::SearchLoop>()), m_poll(new QTimer(this))
{
    // The timer runs only from a successful start until drainResults sees the loop end, so rows
    // appear at most about a tenth of a second late.
    m_poll->setInterval(100);
    connect(m_poll, &QTimer::timeout, this, &SearchController::drainResults);
    connect(m_panel->kind(), &QComboBox::activated, this, &SearchController::selectSearchKind);
    connect(m_panel->position(), &QComboBox::activated, this, &SearchController::applySearchPosition);
    connect(m_panel->startIssue(), &QComboBox::activated, this,
            [this] { resolveSelector(m_panel->startIssue(), m_window.session().draws()); });
    connect(m_panel->toggle(), &QPushButton::clicked, this, &SearchController::toggleSearch);
    connect(m_panel->useFormula(), &QPushButton::clicked, this, &SearchController::useCurrentFormula);
    // A null item (the list was cleared) leaves the chosen-formula box as it was.
    connect(m_panel->results(), &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (item)
            m_panel->chosen()->setText(item->text(0));
    });
    connect(m_panel->results(), &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        // Selects the row first, so useCurrentFormula takes this row's formula.
        m_panel->results()->setCurrentItem(item);
        useCurrentFormula();
    });
    connect(m_panel->results()->header(), &QHeaderView::sectionClicked, this, &SearchController::sortResults);
    // Each plan panel's search button copies that panel's settings into this panel.
    for (int tab = 0; tab < 3; ++tab)
        connect(m_window.planPanel(tab)->searchButton(), &QPushButton::clicked, this,
                [this, tab] { searchFromPlanTab(tab); });
    // The panel opens showing 定位计划 at 个位; the hidden position boxes it searches must say
    // the same, or a search started before any kind is chosen tests no position at all and
    // lists every candidate at 100.
    applySearchPosition();
}

SearchController::~SearchController() = default;

// Reads the caption, not the loop, so this turns false as soon as a stop resets the caption, even
// while the loop thread is still ending.
bool SearchController::running() const { return m_panel->toggle()->text() == kStop; }

void SearchController::selectSearchKind()
{
    SearchPanel *p = m_panel;
    p->setPositionBoxesEnabled(true);
    p->position()->clear();
    auto &store = m_window.session().store();
    // The store is rewound before the kind's record is searched; when nothing is found, the field
    // read below comes from the first record.
    store.goFirst();
    const QString kindText = p->kind()->currentText();
    const int index = p->kind()->currentIndex();
    if (auto kind = plans::kindByName(toGbk(kindText))) {
        for (const auto &choice : plans::kindInfo(*kind).positionChoices)
            p->position()->addItem(fromGbk(choice));
        // LastThreeSum locks the position boxes, as it does on the plan tab.
        if (*kind == plans::PlanKind::LastThreeSum)
            p->setPositionBoxesEnabled(false);
    }
    // A separator finds no record: the editors then take the store's first record.
    if (kindText != kSeparator)
        store.findNext(engine::store::SettingsStore::kindIs(toGbk(kindText)));
    // An index above 12 is a tab-2 kind, which shows position boxes (frame 2) instead of the combo
    // (frame 1).
    const bool boxes = index > 12;
    p->positionFrame2()->setVisible(boxes);
    p->positionFrame1()->setVisible(!boxes);
    if (!boxes) {
        // A kind with choices starts at its first one, and the hidden boxes are set to match.
        p->position()->setCurrentIndex(p->position()->count() > 0 ? 0 : -1);
        applySearchPosition();
    }
    const auto parts = engine::text::splitValues(store.readField(2));
    // The record's field 2 holds split values; with fewer than 10 parts, the editors keep what the
    // kind's defaults gave them. Parts 1 to 3 are periods, code count and position.
    if (parts.size() < 10)
        return;
    p->periods()->setText(fromGbk(parts[1]));
    p->codeCount()->setText(fromGbk(parts[2]));
    // A position of exactly five characters is read as a box mask; anything else is taken as a
    // combo choice's text, and findText gives -1 when no choice matches.
    if (gbkCharacters(parts[3]) == 5) {
        p->setPositionFlags(plans::maskToPositions(parts[3]));
    } else {
        p->position()->setCurrentIndex(p->position()->findText(fromGbk(parts[3])));
        applySearchPosition();
    }
}

void SearchController::applySearchPosition()
{
    // The combo's text decides which hidden boxes the search tests.
    m_panel->setPositionFlags(search::searchPositionBoxes(toGbk(m_panel->position()->currentText())));
}

void SearchController::toggleSearch()
{
    // Any caption other than kStart counts as running: a stop is requested and the caption reset
    // at once, and drainResults stops the timer once the loop is seen ended.
    if (m_panel->toggle()->text() != kStart) {
        m_panel->toggle()->setText(kStart);
        m_loop->requestStop();
        return;
    }
    // A stopped search ends before its next candidate; let it end before the new one.
    if (m_loop->isRunning()) {
        m_loop->requestStop();
        m_loop->wait();
    }
    // Rows left over from an earlier search are thrown away, so they never reach the cleared list.
    m_poll->stop();
    (void)m_loop->takeRows();

    // The start issue is converted before its text is read into the settings.
    resolveSelector(m_panel->startIssue(), m_window.session().draws());
    m_panel->toggle()->setText(kStop);
    m_panel->results()->clear();

    search::SearchSettings settings;
    settings.kindName = toGbk(m_panel->kind()->currentText());
    settings.startIssue = toGbk(m_panel->startIssue()->currentText());
    settings.periods = toGbk(m_panel->periods()->text());
    settings.codeCount = toGbk(m_panel->codeCount()->text());
    settings.limit = toGbk(m_panel->limit()->text());
    settings.wanted = toGbk(m_panel->wanted()->text());
    settings.positions = m_panel->positionFlags();
    // If the loop refuses to start, the caption is restored and the timer never starts.
    if (!m_loop->start(m_window.session().draws(), settings)) {
        m_panel->toggle()->setText(kStart);
        return;
    }
    m_poll->start();
}

void SearchController::stopSearch()
{
    // Stops only a running search; toggleSearch would otherwise start a new one.
    if (running())
        toggleSearch();
}

void SearchController::showNewRows()
{
    QTreeWidget *list = m_panel->results();
    const auto rows = m_loop->takeRows();
    // Each row is inserted at the top, so the newest comes first: rows A then B taken in one batch
    // leave B above A.
    for (const auto &row : rows)
        list->insertTopLevelItem(0, rowItem(row));
    // Progress compares every row now in the list with the wanted count, and updates only when
    // rows arrived.
    if (!rows.empty())
        m_panel->progress()->setText(fromGbk(search::progressText(
            static_cast<std::uint64_t>(list->topLevelItemCount()), toGbk(m_panel->wanted()->text()))));
}

void SearchController::drainResults()
{
    // Read before the rows: a search seen ended has delivered them all, so the rows taken
    // below are its last.
    const bool running = m_loop->isRunning();
    // Rows are shown on every tick, the last batch included.
    showNewRows();
    if (running) {
        const std::string formula = m_loop->currentFormula();
        if (!formula.empty())
            m_panel->testing()->setText(fromGbk(formula));
        return;
    }
    // The timer and caption are reset only once the loop is seen ended.
    m_poll->stop();
    m_panel->toggle()->setText(kStart);
}

void SearchController::sortResults(int column)
{
    // m_sort.click decides the direction for this click on this column.
    const bool ascending = m_sort.click(column);
    QTreeWidget *list = m_panel->results();
    QTreeWidgetItem *current = list->currentItem();
    std::vector<std::pair<double, QTreeWidgetItem *>> keyed;
    while (list->topLevelItemCount() > 0) {
        // Items are taken out and added back as the same objects, so the current row can be
        // selected again afterwards.
        QTreeWidgetItem *item = list->takeTopLevelItem(0);
        keyed.emplace_back(search::sortKey(toGbk(item->text(column))), item);
    }
    // stable_sort keeps rows with equal keys in their previous order; two rows with the same rate
    // stay as they were listed.
    std::stable_sort(keyed.begin(), keyed.end(), [ascending](const auto &a, const auto &b) {
        const int c = search::compareSortKeys(a.first, b.first);
        return ascending ? c < 0 : c > 0;
    });
    for (const auto &[key, item] : keyed)
        list->addTopLevelItem(item);
    if (current)
        list->setCurrentItem(current);
    // The arrow shows the order the rows are in now.
    QHeaderView *header = list->header();
    header->setSortIndicatorShown(true);
    header->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void SearchController::useCurrentFormula()
{
    // Stops a running search before its formula is handed over.
    if (running())
        toggleSearch();
    if (m_panel->chosen()->text().isEmpty()) {
        Messages::show(&m_window, QStringLiteral("请选择你要使用的公式！"));
        return;
    }
    const int index = m_panel->kind()->currentIndex();
    const int tab = tabOfSearchIndex(index);
    // A separator or unknown index gives -1: nothing is handed over, but the current upper tab's
    // plan still runs below.
    if (tab >= 0) {
        // The selected row's formula; a formula typed into the box when no row is selected.
        QTreeWidgetItem *row = m_panel->results()->currentItem();
        const QString formula = row ? row->text(0) : m_panel->chosen()->text();
        PlanPanel *p = m_window.planPanel(tab);
        const int kindIndex = p->kinds().indexOf(m_panel->kind()->currentText());
        // The plan panel's kind button is found by the search kind's text, then that kind's
        // settings are loaded.
        p->checkKind(kindIndex);
        if (auto kind = plans::kindByName(toGbk(m_panel->kind()->currentText())))
            m_window.planTabs()->loadKindSettings(*kind);
        // Switching tabs may fire onUpperTabChanged's reload; the editors are filled after it, so
        // the search's values win.
        m_window.upperTabs()->setCurrentIndex(tab);
        p->startIssue()->setEditText(m_panel->startIssue()->currentText());
        p->periods()->setText(m_panel->periods()->text());
        p->codeCount()->setText(m_panel->codeCount()->text());
        // Dropping the list selection first keeps the edit text from selecting a favourite entry.
        p->formula()->setCurrentIndex(-1);
        p->formula()->setEditText(formula);
        // Tabs 0 and 1 copy the combo's index; tab 2 copies the boxes.
        if (tab < 2)
            p->position()->setCurrentIndex(m_panel->position()->currentIndex());
        else
            p->setPositionFlags(m_panel->positionFlags());
    }
    // Runs the plan of whichever upper tab is current.
    m_window.planTabs()->runCurrentPlan();
}

void SearchController::searchFromPlanTab(int tab)
{
    PlanPanel *p = m_window.planPanel(tab);
    m_window.lowerTabs()->setCurrentIndex(1);
    // The search kind is found by the plan panel's checked button text; findText gives -1 when the
    // list has no such entry.
    m_panel->kind()->setCurrentIndex(m_panel->kind()->findText(p->checkedKind()));
    // Loads the kind's stored search record first, so the plan panel's values copied below replace
    // it.
    selectSearchKind();
    // Tab 0 copies no position, so the combo choice from selectSearchKind stays in effect.
    if (tab == 1) {
        m_panel->position()->setCurrentIndex(p->position()->currentIndex());
        applySearchPosition();
    } else if (tab == 2) {
        m_panel->setPositionFlags(p->positionFlags());
    }
    m_panel->startIssue()->setEditText(p->startIssue()->currentText());
    m_panel->periods()->setText(p->periods()->text());
    m_panel->codeCount()->setText(p->codeCount()->text());
}

}  // namespace ql::ui
