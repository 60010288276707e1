/*
 * Builds the formula-search page and runs the search itself through an owned SearchLoop.
 * toggleSearch checks the shown settings with searchRefusal, clears the results and starts the
 * loop. The loop's wake callback queues drainResults, which moves reported rows into
 * SearchResultsModel and updates progress and the by-chance figures. A 100 ms timer shows the
 * formula under test. A start made while the previous loop is still stopping waits in
 * m_pendingStart, and m_dropUntilEnd discards the old loop's reports until its end event.
 * useCurrentFormula packs the shown settings and the chosen row into a FormulaHandOver and emits
 * formulaChosen, or emits planRunRequested when a separator is chosen.
 */
#include "ui/searchpanel/searchpage.h"

#include "ui/common/messages.h"
#include "ui/common/positionboxes.h"
#include "ui/common/qtext.h"
#include "ui/common/startissuebox.h"
#include "ui/common/widgets.h"
#include "ui/common/workers.h"
#include "ui/searchpanel/searchresultsmodel.h"

#include "draws/drawtable.h"
#include "search/honest.h"
#include "store/settingsstore.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace ql::ui {

namespace search = engine::search;

namespace {

// The toggle button's text is how the user sees whether a search runs: toggleSearch, startLoop's
// failure path and endSearch switch between these two.
const QString kStart = QStringLiteral("开始搜索");
const QString kStop = QStringLiteral("停止搜索");
// How often 测试公式标签 shows the formula under test while a search runs.
constexpr int kFormulaRefreshMs = 100;

} // namespace

SearchPage::SearchPage(engine::store::SettingsStore &store, const engine::draws::DrawTable &draws, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_draws(draws)
{
    setObjectName(QStringLiteral("找公式页"));
    buildControls();
    // Started only after a loop starts successfully; drainResults and endSearch stop it.
    m_formulaTimer = new QTimer(this);
    m_formulaTimer->setInterval(kFormulaRefreshMs);
    connect(m_formulaTimer, &QTimer::timeout, this, &SearchPage::showCurrentFormula);

    // The panel opens showing the first kind at its first position; the boxes it searches say
    // the same.
    const auto &first = search::searchKindEntries().front();
    const auto &choices = engine::plans::kindInfo(*first.kind).positionChoices;
    for (const auto &choice : choices)
        m_position->addItem(fromGbk(choice));
    // Sets the boxes from the position list's first entry, so the boxes match the list before any
    // user action.
    applySearchPosition();
}

SearchPage::~SearchPage() = default;

void SearchPage::buildControls()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    auto *group = named(new QGroupBox(QStringLiteral("公式搜索")), QStringLiteral("公式搜索框"));
    outer->addWidget(group);
    auto *columns = new QHBoxLayout(group);
    columns->setContentsMargins(4, 2, 4, 2);

    auto *form = new QGridLayout;
    int row = 0;
    form->addWidget(new QLabel(QStringLiteral("公式搜索类型：")), row, 0);
    m_kind = named(new QComboBox, QStringLiteral("找公式类组合框"));
    // A separator carries no kind.
    for (const auto &entry : search::searchKindEntries())
        m_kind->addItem(fromGbk(entry.text), entry.kind ? QVariant::fromValue(*entry.kind) : QVariant());
    form->addWidget(m_kind, row, 1);
    ++row;

    // Two frames in one place: a position list for the kinds with position choices, five boxes
    // for the kinds that pick positions freely.
    auto *place = new QWidget;
    auto *placeLayout = new QHBoxLayout(place);
    placeLayout->setContentsMargins(0, 0, 0, 0);
    m_choiceFrame = named(new QFrame, QStringLiteral("找公式位外形框1"));
    auto *f1 = new QHBoxLayout(m_choiceFrame);
    f1->setContentsMargins(0, 0, 0, 0);
    f1->addWidget(new QLabel(QStringLiteral("选择位置：")));
    m_position = named(new QComboBox, QStringLiteral("找位置组合框"));
    f1->addWidget(m_position, 1);
    m_boxFrame = named(new QFrame, QStringLiteral("找公式位外形框2"));
    auto *f2 = new QHBoxLayout(m_boxFrame);
    f2->setContentsMargins(0, 0, 0, 0);
    f2->addWidget(new QLabel(QStringLiteral("选择位置：")));
    m_boxes = new PositionBoxes(QStringLiteral("1"));
    f2->addWidget(m_boxes);
    // Starts with the position list shown; selectSearchKind later makes exactly one of the two
    // frames visible.
    m_boxFrame->setVisible(false);
    placeLayout->addWidget(m_choiceFrame);
    placeLayout->addWidget(m_boxFrame);
    form->addWidget(place, row, 0, 1, 2);
    ++row;

    form->addWidget(new QLabel(QStringLiteral("开始：")), row, 0);
    m_startIssue = named(new StartIssueBox(m_draws), QStringLiteral("找公式期号组合框"));
    form->addWidget(m_startIssue, row++, 1);
    // Captures row by reference and increments it, so each call lands on the next grid row below
    // the previous one.
    auto addEdit = [&](const QString &label, const QString &name, const QString &text) {
        form->addWidget(new QLabel(label), row, 0);
        auto *e = named(new QLineEdit(text), name);
        form->addWidget(e, row++, 1);
        return e;
    };
    m_periods = addEdit(QStringLiteral("计划期数："), QStringLiteral("找期数编辑框"), QStringLiteral("4"));
    m_codeCount = addEdit(QStringLiteral("计划码数："), QStringLiteral("找码数编辑框"), QStringLiteral("4"));
    m_limit = addEdit(QStringLiteral("限定准确率："), QStringLiteral("准确框"), QStringLiteral("90"));
    m_wanted = addEdit(QStringLiteral("搜索公式量："), QStringLiteral("搜索数编辑框"), QStringLiteral("100"));
    m_chosen = addEdit(QStringLiteral("当前选择公式："), QStringLiteral("选择公式编辑框"), QString());
    auto *buttons = new QHBoxLayout;
    m_toggle = named(new QPushButton(kStart), QStringLiteral("开始搜索"));
    auto *use = named(new QPushButton(QStringLiteral("使用当前公式")), QStringLiteral("使用当前公式按钮"));
    // Matches the default of 100 in 搜索数编辑框; toggleSearch replaces it with progressText when a
    // search starts.
    m_progress = named(new QLabel(QStringLiteral("0/100")), QStringLiteral("进度标签"));
    buttons->addWidget(m_toggle);
    buttons->addWidget(use);
    buttons->addWidget(m_progress);
    form->addLayout(buttons, row++, 0, 1, 2);
    form->setVerticalSpacing(2);
    columns->addLayout(form);

    auto *right = new QVBoxLayout;
    m_results = new SearchResultsModel(this);
    m_list = named(new QTreeView, QStringLiteral("搜索列表框"));
    m_list->setModel(m_results);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int c = 0; c < SearchResultsModel::ColumnCount; ++c)
        m_list->setColumnWidth(c, SearchResultsModel::columnWidth(c));
    // The page sorts on header clicks itself, by the engine's keys.
    m_list->header()->setSectionsClickable(true);
    m_list->header()->setStretchLastSection(false);
    // Formulas run longer than their column's first width: the column takes what the panel
    // leaves over (see fitFormulaColumn), and the whole formula stays its tool tip.
    m_list->viewport()->installEventFilter(this);
    right->addWidget(m_list, 1);
    m_chance = named(new QLabel, QStringLiteral("偶然预计标签"));
    m_chance->setToolTip(QStringLiteral("若每个公式的计划都只凭运气验证，按已测试的公式数预计会列出的个数；列出的与它相"
                                        "近，找到的公式就并不比运气好。"));
    right->addWidget(m_chance);
    m_testing
        = named(new QLabel(QStringLiteral("搜索的公式有可能会有一期的计算误差。")), QStringLiteral("测试公式标签"));
    right->addWidget(m_testing);
    columns->addLayout(right, 1);

    connect(m_kind, &QComboBox::activated, this, &SearchPage::selectSearchKind);
    connect(m_position, &QComboBox::activated, this, &SearchPage::applySearchPosition);
    connect(m_toggle, &QPushButton::clicked, this, &SearchPage::toggleSearch);
    connect(use, &QPushButton::clicked, this, &SearchPage::useCurrentFormula);
    connect(
        m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
            // An invalid current index (the selection cleared, or the model emptied) leaves
            // 选择公式编辑框 with its last formula.
            if (current.isValid())
                m_chosen->setText(m_results->index(current.row(), SearchResultsModel::Formula).data().toString());
        });
    connect(m_list, &QTreeView::doubleClicked, this, [this](const QModelIndex &index) {
        // Makes the double-clicked row current first, so useCurrentFormula reads that row and not
        // the one current before.
        m_list->setCurrentIndex(index);
        useCurrentFormula();
    });
    connect(m_list->header(), &QHeaderView::sectionClicked, this, &SearchPage::sortResults);
}

std::optional<engine::plans::PlanKind> SearchPage::chosenKind() const
{
    const QVariant chosen = m_kind->currentData();
    if (!chosen.isValid())
        return std::nullopt;
    return chosen.value<engine::plans::PlanKind>();
}

void SearchPage::selectSearchKind()
{
    // The engine gets the chosen kind and the boxes as they stand, and returns the whole panel
    // state for that kind.
    const search::SearchKindState st = search::selectSearchKind(m_store, chosenKind(), m_boxes->positions());
    m_position->clear();
    for (const auto &choice : st.positionChoices)
        m_position->addItem(fromGbk(choice));
    m_position->setCurrentIndex(st.positionIndex);
    m_boxes->setBoxesEnabled(st.boxesEnabled);
    m_boxes->setPositions(st.boxes);
    m_boxFrame->setVisible(st.usesBoxes);
    m_choiceFrame->setVisible(!st.usesBoxes);
    // Periods and code count are optional in the state; the edits keep the user's values when the
    // engine supplies none.
    if (st.periods)
        m_periods->setText(fromGbk(*st.periods));
    if (st.codeCount)
        m_codeCount->setText(fromGbk(*st.codeCount));
}

void SearchPage::applySearchPosition()
{
    // The entry's text is converted to GBK, the engine maps it to a box set, and the boxes show
    // that set.
    m_boxes->setPositions(search::searchPositionBoxes(toGbk(m_position->currentText())));
}

void SearchPage::showTestedPositions(const engine::plans::Positions &tested)
{
    m_boxes->setPositions(tested);
    // Only when the position list is showing is its entry re-pointed; with the boxes showing, the
    // boxes alone change.
    if (m_boxFrame->isHidden()) {
        std::vector<std::string> choices;
        for (int i = 0; i < m_position->count(); ++i)
            choices.push_back(toGbk(m_position->itemText(i)));
        // An entry showing these boxes is shown; none (after a run on the kill or other tab)
        // leaves the entry as it was: an empty one would be handed to a plan panel.
        const int showing = search::choiceShowing(choices, tested);
        if (showing >= 0)
            m_position->setCurrentIndex(showing);
    }
}

void SearchPage::historyLoaded()
{
    m_startIssue->resolve();
}

search::SearchSettings SearchPage::settingsShown() const
{
    search::SearchSettings settings;
    // Every field is copied as GBK text with no checks here; searchRefusal does the validation.
    settings.kindName = toGbk(m_kind->currentText());
    settings.startIssue = toGbk(m_startIssue->currentText());
    settings.periods = toGbk(m_periods->text());
    settings.codeCount = toGbk(m_codeCount->text());
    settings.limit = toGbk(m_limit->text());
    settings.wanted = toGbk(m_wanted->text());
    settings.positions = m_boxes->positions();
    return settings;
}

void SearchPage::toggleSearch()
{
    // Stopping only asks the loop to stop: m_running and the button change at once, but the loop
    // ends later with an end event in drainResults. Clearing m_pendingStart keeps a queued restart
    // from firing when that end arrives.
    if (m_running) {
        m_running = false;
        m_pendingStart.reset();
        m_toggle->setText(kStart);
        m_loop.requestStop();
        return;
    }
    // Resolved before settingsShown reads it, so the settings hold the converted issue and not the
    // raw text.
    m_startIssue->resolve();
    const search::SearchSettings settings = settingsShown();
    // On refusal nothing changes: m_running stays false and the button still reads 开始搜索.
    if (auto refusal = search::searchRefusal(m_draws, settings)) {
        Messages::show(this, fromGbk(*refusal));
        return;
    }
    m_running = true;
    m_toggle->setText(kStop);
    m_results->clear();
    m_testing->clear();
    m_chance->clear();
    // Fixed for this run, so progress counts against the figure at start even if 搜索数编辑框 is edited
    // meanwhile.
    m_runningWanted = settings.wanted;
    m_progress->setText(fromGbk(search::progressText(0, m_runningWanted)));
    // A stopped search ends before its next candidate; the new one starts once it has, and
    // what the old one still reports belongs to the list just cleared.
    if (m_loop.isRunning()) {
        m_pendingStart = settings;
        m_dropUntilEnd = true;
    } else {
        // No loop is running, so the new one starts at once with no reports to drop.
        startLoop(settings);
    }
}

void SearchPage::startLoop(const search::SearchSettings &settings)
{
    search::SearchOptions options;
    options.wake
        = [self = QPointer<SearchPage>(this)] { postToUi(self, [](SearchPage *page) { page->drainResults(); }); };
    options.honest = true;
    if (!m_loop.start(m_draws, settings, std::move(options))) {
        // A failed start resets m_running and the button before the message, and the formula timer
        // is never started.
        endSearch();
        Messages::show(this, QStringLiteral("无法启动搜索线程。"));
        return;
    }
    m_formulaTimer->start();
}

void SearchPage::drainResults()
{
    // takeEvents hands over everything gathered since the last call, so a later wake may find an
    // empty batch.
    search::SearchEvents events = m_loop.takeEvents();
    // While dropping, rows from the replaced search are taken and discarded, never added to the
    // list the new search cleared.
    if (!m_dropUntilEnd && !events.rows.empty()) {
        m_results->addRows(std::move(events.rows));
        m_progress->setText(
            fromGbk(search::progressText(static_cast<std::uint64_t>(m_results->rowCount()), m_runningWanted)));
        showChanceFigures();
    }
    if (!events.end)
        return;
    if (!m_dropUntilEnd)
        showChanceFigures(); // the final count of candidates
    // Read before the reset below, because the pending and replaced branches both depend on it.
    const bool replaced = m_dropUntilEnd;
    m_dropUntilEnd = false;
    m_formulaTimer->stop();
    // The old loop has ended, so the queued start runs now; m_running stayed true, so the button
    // keeps its stop text.
    if (m_pendingStart) {
        const search::SearchSettings next = *m_pendingStart;
        m_pendingStart.reset();
        startLoop(next);
        return;
    }
    // Replaced with nothing pending means the user stopped again while the old loop was ending:
    // toggleSearch already reset the button, and no failure of the old run is reported.
    if (replaced)
        return;
    endSearch();
    if (*events.end == search::SearchEnd::Failed)
        Messages::show(this, QString::fromStdString(events.failure));
}

void SearchPage::endSearch()
{
    m_running = false;
    m_formulaTimer->stop();
    m_toggle->setText(kStart);
}

void SearchPage::showCurrentFormula()
{
    // Empty before the first candidate; the label then keeps its last text.
    const std::string formula = m_loop.currentFormula();
    if (!formula.empty())
        m_testing->setText(fromGbk(formula));
    // Skipped while dropping, since the loop's counts still belong to the search being replaced
    // while the list belongs to the new one.
    if (!m_dropUntilEnd)
        showChanceFigures();
}

void SearchPage::showChanceFigures()
{
    // Nothing is shown until the loop has an expected figure; until then the label keeps what
    // toggleSearch cleared.
    if (const auto expected = m_loop.expectedByChance())
        m_chance->setText(fromGbk(search::chanceFiguresText(
            m_loop.candidatesTested(), static_cast<std::uint64_t>(m_results->rowCount()), *expected)));
}

void SearchPage::stopSearch()
{
    // Acts only while running, and then takes the same stop path as the button.
    if (m_running)
        toggleSearch();
}

bool SearchPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::Resize)
        fitFormulaColumn();
    // The resize is not consumed, so the view still handles it after the column is refitted.
    return QWidget::eventFilter(watched, event);
}

void SearchPage::fitFormulaColumn()
{
    int others = 0;
    for (int c = 0; c < SearchResultsModel::ColumnCount; ++c)
        if (c != SearchResultsModel::Formula)
            others += m_list->columnWidth(c);
    const int first = SearchResultsModel::columnWidth(SearchResultsModel::Formula);
    // With a viewport 400 wide and the other columns summing to 250, the 公式 column gets 150 unless
    // its first width is larger; a narrower viewport never shrinks it below that first width, and
    // the list scrolls sideways instead.
    m_list->setColumnWidth(SearchResultsModel::Formula, std::max(first, m_list->viewport()->width() - others));
}

void SearchPage::sortResults(int column)
{
    // m_sort decides the direction from the clicked column and earlier clicks; the rows and the
    // arrow both follow what it returns.
    const bool ascending = m_sort.click(column);
    m_results->sortBy(column, ascending);
    // The arrow shows the order the rows are in now.
    QHeaderView *header = m_list->header();
    header->setSortIndicatorShown(true);
    header->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void SearchPage::useCurrentFormula()
{
    // A running search is stopped before the formula is handed over.
    if (m_running)
        toggleSearch();
    // Checked before the kind, so an empty box gets the message even when a separator is chosen.
    if (m_chosen->text().isEmpty()) {
        Messages::show(this, QStringLiteral("请选择你要使用的公式！"));
        return;
    }
    const std::optional<engine::plans::PlanKind> kind = chosenKind();
    if (!kind) {
        emit planRunRequested();
        return;
    }
    // The selected row's formula; a formula typed into the box when no row is selected.
    const QModelIndex row = m_list->currentIndex();
    const QString formula
        = row.isValid() ? m_results->index(row.row(), SearchResultsModel::Formula).data().toString() : m_chosen->text();
    search::FormulaHandOver handOver;
    handOver.kind = *kind;
    handOver.formula = toGbk(formula);
    handOver.startIssue = toGbk(m_startIssue->currentText());
    handOver.periods = toGbk(m_periods->text());
    handOver.codeCount = toGbk(m_codeCount->text());
    // currentIndex is -1 when the list is empty; the handover then gets 0.
    handOver.positionIndex = std::max(0, m_position->currentIndex());
    handOver.boxes = m_boxes->positions();
    // Only a selected row that carries honest data adds a finding; a typed formula goes out
    // without one.
    if (row.isValid())
        if (const search::SearchRow *shown = m_results->rowAt(row.row()); shown && shown->honest)
            handOver.finding = search::findingOf(*shown->honest);
    emit formulaChosen(handOver);
}

void SearchPage::seedFrom(const search::SearchSeed &seed)
{
    // findData gives -1 for a kind not in the list, and the combo then shows no entry, which
    // chosenKind reads as nullopt.
    m_kind->setCurrentIndex(m_kind->findData(QVariant::fromValue(seed.kind)));
    // Rebuilds the position list for the seeded kind first; the seeded index below only makes
    // sense in that rebuilt list.
    selectSearchKind();
    if (seed.positionIndex) {
        m_position->setCurrentIndex(*seed.positionIndex);
        applySearchPosition();
    }
    // Applied after applySearchPosition, so seeded boxes override the boxes the position entry
    // implies.
    if (seed.boxes)
        m_boxes->setPositions(*seed.boxes);
    // Only sets the text; it is resolved when a search starts or a history loads.
    m_startIssue->setEditText(fromGbk(seed.startIssue));
    m_periods->setText(fromGbk(seed.periods));
    m_codeCount->setText(fromGbk(seed.codeCount));
}

} // namespace ql::ui
