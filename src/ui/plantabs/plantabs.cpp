/*
 * Connects the three plan panels to the settings store and the draw table. Each panel's kind
 * buttons, position boxes, favourite buttons and formula list are routed here along with the
 * panel's tab index. Each handler reads that panel's widgets, calls an engine plans function, and
 * writes the result back into the widgets. Running a plan first converts every panel's start
 * issue, then reads the current tab's editors into PlanSettings, runs the plan on the shared
 * table, shows its report and cells, and stores the settings. Texts cross to and from the engine
 * as GBK through toGbk and fromGbk.
 */
#include "ui/plantabs/plantabs.h"

#include "ui/app/session.h"
#include "ui/common/messages.h"
#include "ui/common/qtext.h"
#include "ui/common/safetextedit.h"
#include "ui/common/selectors.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/plantabs/planpanel.h"
#include "ui/results/resultpage.h"
#include "ui/searchpanel/searchpanel.h"

#include "plans/favourites.h"
#include "plans/panelrules.h"
#include "plans/planmessages.h"
#include "plans/planwalk.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace ql::ui {

using engine::plans::PlanKind;
namespace plans = engine::plans;

namespace {

// Engine messages are GBK bytes; this converts one to a QString for a message box.
QString message(const std::string &gbk) { return fromGbk(gbk); }

}  // namespace

PlanTabs::PlanTabs(MainWindow &window) : QObject(&window), m_window(window)
{
    // The same handlers serve tabs 0, 1 and 2; each lambda captures its tab, so one member
    // function works for all three panels.
    for (int tab = 0; tab < 3; ++tab) {
        PlanPanel *p = panel(tab);
        // The clicked button's id is ignored: the kind is read back through checkedKind, which
        // matches the checked button's text.
        connect(p, &PlanPanel::kindClicked, this, [this, tab](int) { loadKindSettings(checkedKind(tab)); });
        connect(p, &PlanPanel::positionBoxClicked, this, [this, tab](int box) { onPositionBoxClicked(tab, box); });
        connect(p->saveFavouriteButton(), &QPushButton::clicked, this, [this, tab] { saveFavourite(tab); });
        connect(p->deleteFavouriteButton(), &QPushButton::clicked, this, [this, tab] { deleteChosenFavourite(tab); });
        connect(p->formula(), &QComboBox::activated, this, [this, tab](int index) { pickFavourite(tab, index); });
        // Picking a start-issue entry converts it against the current draw table at once.
        connect(p->startIssue(), &QComboBox::activated, this,
                [this, p] { resolveSelector(p->startIssue(), m_window.session().draws()); });
    }
    connect(m_window.upperTabs(), &QTabWidget::currentChanged, this, &PlanTabs::onUpperTabChanged);
    auto *start = m_window.findChild<QPushButton *>(QStringLiteral("新测试开始计划按钮"));
    connect(start, &QPushButton::clicked, this, &PlanTabs::runCurrentPlan);
}

PlanPanel *PlanTabs::panel(int tab) const { return m_window.planPanel(tab); }

PlanKind PlanTabs::checkedKind(int tab) const
{
    // The checked button's text is looked up as a kind name in GBK.
    if (auto kind = plans::kindByName(toGbk(panel(tab)->checkedKind())))
        return *kind;
    // When no kind matches (no button checked, or text that is no kind's name), the tab's first
    // kind is used, so callers always get a kind of that tab.
    return plans::kindsOfTab(tab).front();
}

void PlanTabs::loadKindSettings(PlanKind kind)
{
    const auto &info = plans::kindInfo(kind);
    // The panel filled is the one on the kind's own tab, taken from kindInfo, whichever tab asked.
    PlanPanel *p = panel(info.tab);
    const plans::KindPanelState state = plans::loadKindSettings(m_window.session().store(), kind);

    // Clearing first ensures no favourites of the previously loaded kind stay in the list.
    p->formula()->clear();
    // Only panels with a position combo take choices here; the panel without one works with
    // position boxes instead.
    if (p->position()) {
        p->position()->clear();
        for (const auto &choice : state.positionChoices)
            p->position()->addItem(fromGbk(choice));
        p->position()->setCurrentIndex(0);
    }
    // Only on tab 0 does the code-count editor's enabled state follow the kind.
    if (info.tab == 0)
        p->codeCount()->setEnabled(state.codeCountEditable);
    for (const auto &fav : state.favourites)
        p->formula()->addItem(fromGbk(fav.formula), fav.recordNumber);
    // Boxes are only ever enabled here; the LastThreeSum branch below is what disables them.
    if (info.tab == 2 && state.boxesEnabled)
        p->setPositionBoxesEnabled(true);

    // With no stored settings, only the formula edit is emptied; the other editors keep what the
    // previous kind left in them.
    if (state.settings) {
        const auto &s = *state.settings;
        // Setting the edit text selects no list entry, even one equal to it.
        p->formula()->setCurrentIndex(-1);
        p->formula()->setEditText(fromGbk(s.formula));
        p->periods()->setText(fromGbk(s.periods));
        p->codeCount()->setText(fromGbk(s.codeCount));
        if (p->position())
            p->position()->setCurrentIndex(state.positionIndex);
        else
            p->setPositionFlags(state.boxes);
        p->signature()->setText(fromGbk(s.signature));
        p->leftSymbol()->setText(fromGbk(s.leftSymbol));
        p->rightSymbol()->setText(fromGbk(s.rightSymbol));
        p->hitMark()->setText(fromGbk(s.hitMark));
        p->missMark()->setText(fromGbk(s.missMark));
        p->runningMark()->setText(fromGbk(s.runningMark));
        // The store keeps CRLF line ends, and the edit shows single newlines; runTab converts them
        // back before saving.
        p->note()->setPlainText(fromGbk(s.note).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    } else {
        p->formula()->setCurrentIndex(-1);
    }
    // On tab 2, LastThreeSum shows its stored boxes but locks them, overriding any enabling done
    // above.
    if (info.tab == 2 && kind == PlanKind::LastThreeSum) {
        p->setPositionBoxesEnabled(false);
        p->setPositionFlags(state.boxes);
    }
}

void PlanTabs::onUpperTabChanged(int index)
{
    // Upper tabs 0 to 2 are the plan panels; 3 and 6 get their own handling, and any other index
    // does nothing.
    if (index >= 0 && index < 3) {
        // Only a panel with an empty formula is reloaded, so a typed or handed-over formula
        // survives switching tabs; kindForTabVisit may also return no kind, in which case nothing
        // loads.
        if (panel(index)->formula()->currentText().isEmpty()) {
            if (auto kind = plans::kindForTabVisit(index))
                loadKindSettings(*kind);
        }
    } else if (index == 3) {
        // Shows how many draws the table holds, if a label with that name exists.
        if (auto *count = m_window.findChild<QLabel *>(QStringLiteral("可过滤数标签")))
            count->setText(QString::number(m_window.session().draws().drawCount()));
    } else if (index == 6) {
        m_window.lowerTabs()->setCurrentIndex(3);
    }
}

void PlanTabs::onPositionBoxClicked(int tab, int box)
{
    PlanPanel *p = panel(tab);
    const plans::Positions now = p->positionFlags();
    // The clicked box's current state is passed along with the whole set, and clickPositionBox
    // returns the complete new set under the kind's rules, which replaces every flag.
    p->setPositionFlags(plans::clickPositionBox(checkedKind(tab), now, static_cast<std::size_t>(box), now[static_cast<size_t>(box)]));
}

void PlanTabs::saveFavourite(int tab)
{
    PlanPanel *p = panel(tab);
    const auto outcome = plans::saveFavourite(m_window.session().store(), checkedKind(tab), toGbk(p->formula()->currentText()),
                                              toGbk(p->periods()->text()), toGbk(p->codeCount()->text()));
    if (!outcome) {
        // The error text is shown through fromStdString, not converted from GBK like the engine's
        // messages.
        Messages::show(&m_window, QString::fromStdString(outcome.error()));
        return;
    }
    switch (outcome->status) {
    case plans::SaveFavouriteStatus::AlreadyKept:
        Messages::show(&m_window, message(plans::messages::favouriteAlreadyKept()));
        break;
    case plans::SaveFavouriteStatus::Saved: {
        Messages::show(&m_window, message(plans::messages::favouriteKept()));
        // Adding an entry must not change what the edit shows.
        const QString shown = p->formula()->currentText();
        const int current = p->formula()->currentIndex();
        // The new entry carries the record number the store returned, so it can be picked or
        // deleted at once without reloading the kind.
        p->formula()->addItem(shown, outcome->recordNumber);
        p->formula()->setCurrentIndex(current);
        p->formula()->setEditText(shown);
        break;
    }
    }
}

void PlanTabs::deleteChosenFavourite(int tab)
{
    QComboBox *formula = panel(tab)->formula();
    const int index = formula->currentIndex();
    std::optional<std::int32_t> record;
    // A record is passed only when a list entry with data is selected; for a typed formula the
    // record is left empty.
    if (index >= 0 && formula->itemData(index).isValid())
        record = formula->itemData(index).toInt();
    // The list changes only when the store reports a deletion; the shown text is put back so the
    // formula stays visible after its entry goes.
    if (plans::deleteChosenFavourite(m_window.session().store(), record)) {
        const QString shown = formula->currentText();
        formula->removeItem(index);
        formula->setCurrentIndex(-1);
        formula->setEditText(shown);
    }
}

void PlanTabs::pickFavourite(int tab, int listIndex)
{
    PlanPanel *p = panel(tab);
    const QVariant data = p->formula()->itemData(listIndex);
    // An entry without record data does nothing.
    if (!data.isValid())
        return;
    if (auto pick = plans::pickFavourite(m_window.session().store(), data.toInt())) {
        // Only periods and code count are filled in; the combo already shows the picked formula.
        p->periods()->setText(fromGbk(pick->periods));
        p->codeCount()->setText(fromGbk(pick->codeCount));
    }
}

void PlanTabs::runCurrentPlan()
{
    const int tab = m_window.upperTabs()->currentIndex();
    // Only upper tabs 0 to 2 hold a plan kind; any other current tab shows a notice and runs
    // nothing.
    if (tab < 0 || tab >= 3) {
        Messages::show(&m_window, message(plans::messages::noPlanKind()));
        return;
    }
    // All three panels' start issues are converted, not only the one that runs.
    for (int t = 0; t < 3; ++t)
        resolveSelector(panel(t)->startIssue(), m_window.session().draws());
    m_window.lowerTabs()->setCurrentIndex(0);
    SearchPanel *search = m_window.searchPanel();
    // The search panel's boxes are cleared; runTab sets them again only for a positional plan on
    // tab 0.
    search->setPositionFlags({});
    runTab(tab);
}

void PlanTabs::runTab(int tab)
{
    PlanPanel *p = panel(tab);
    const QString startIssue = p->startIssue()->currentText();
    // An empty start issue stops here, before any settings are read or saved.
    if (startIssue.isEmpty()) {
        Messages::show(&m_window, message(plans::messages::noStartIssue()));
        return;
    }
    const PlanKind kind = checkedKind(tab);
    engine::store::PlanSettings values;
    values.formula = toGbk(p->formula()->currentText());
    values.periods = toGbk(p->periods()->text());
    values.codeCount = toGbk(p->codeCount()->text());
    // Tabs with a position combo store the choice's text; tab 2 stores its boxes as the mask text
    // from positionsToMask.
    values.position = p->position() ? toGbk(p->position()->currentText()) : plans::positionsToMask(p->positionFlags());
    values.signature = toGbk(p->signature()->text());
    values.leftSymbol = toGbk(p->leftSymbol()->text());
    values.rightSymbol = toGbk(p->rightSymbol()->text());
    values.hitMark = toGbk(p->hitMark()->text());
    values.missMark = toGbk(p->missMark()->text());
    values.runningMark = toGbk(p->runningMark()->text());
    // Turns the edit's single newlines back into the CRLF line ends the store holds.
    values.note = toGbk(p->note()->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")));

    // The search panel shows the positions a positional plan tests.
    if (tab == 0 && kind != PlanKind::FivePoison)
        m_window.searchPanel()->setPositionFlags(plans::testedPositions(kind, values.position));

    auto &table = m_window.session().draws();
    // The walk runs on the calling thread against the live table.
    const plans::PlanRun run = plans::runPlan(table, kind, toGbk(startIssue), values);
    // Only Done applies cells, report and statistics; NoPositionTicked shows a notice, and any
    // other status shows nothing.
    if (run.status == plans::RunStatus::NoPositionTicked) {
        Messages::show(&m_window, message(plans::messages::noPositionTicked()));
    } else if (run.status == plans::RunStatus::Done) {
        plans::applyCells(table, run.cells);
        m_window.resultPage()->setReport(fromGbk(run.text));
        m_window.resultPage()->setStatistics(fromGbk(plans::statisticsLine(run.statistics)));
    }
    // The settings are saved whatever the status, so what was typed is kept even when the run
    // produced no report.
    plans::saveKindSettings(m_window.session().store(), kind, values);
    // planRan is emitted only after a completed run, so its listeners always find a fresh report.
    if (run.status == plans::RunStatus::Done)
        emit planRan();
}

}  // namespace ql::ui
