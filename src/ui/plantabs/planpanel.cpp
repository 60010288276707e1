/*
 * Builds and runs the form of one plan tab. The tab gets one radio button per plan kind; clicking
 * one loads that kind's stored settings and favourite formulas into the editors. inputs() reads
 * the editors back as GBK strings for a plan run. Favourites sit in the formula list with their
 * store record number as item data, which deleting and picking read back. takeFormula() fills the
 * form from a search hand-over and keeps it, so a later run carries its finding while the kind and
 * formula still match.
 */
#include "ui/plantabs/planpanel.h"

#include "ui/common/messages.h"
#include "ui/common/positionboxes.h"
#include "ui/common/qtext.h"
#include "ui/common/safetextedit.h"
#include "ui/common/startissuebox.h"
#include "ui/common/widgets.h"

#include "formula/formulaevaluator.h"
#include "plans/favourites.h"
#include "plans/panelrules.h"
#include "plans/planmessages.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ql::ui {

namespace plans = engine::plans;
using plans::PlanKind;

namespace {

// The texts the editors hold before any kind is loaded, by tab.
struct PanelDefaults {
    QString page;
    QString startLabel;
    QString periods;
    QString signature;
};

// The tab must be 0, 1 or 2, as the table holds exactly three entries, one per plan tab.
const PanelDefaults &defaultsOf(int tab)
{
    static const PanelDefaults defaults[3] = {
        {QStringLiteral("定胆计划页"), QStringLiteral("计划开始期号："), QStringLiteral("2"), QStringLiteral("青鸾")},
        {QStringLiteral("杀胆计划页"), QStringLiteral("计划开始期数："), QStringLiteral("3"),
            QStringLiteral("青鸾时时彩")},
        {QStringLiteral("其它计划页"), QStringLiteral("计划开始期数："), QStringLiteral("3"),
            QStringLiteral("青鸾时时彩")},
    };
    return defaults[tab];
}

void fillChoices(QComboBox *box, const std::vector<std::string> &choices)
{
    // Clearing first means a second fill replaces the choices rather than appending to them.
    box->clear();
    for (const auto &choice : choices)
        box->addItem(fromGbk(choice));
}

// The note box shows lines; the store and the report keep CRLF.
QString noteForBox(const std::string &gbk)
{
    // The stored note "a\r\nb" shows as "a\nb"; inputs() turns it back.
    return fromGbk(gbk).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

PlanPanel::PlanPanel(
    int tab, engine::store::SettingsStore &store, const engine::draws::DrawTable &draws, QWidget *parent)
    : QWidget(parent)
    , m_tab(tab)
    , m_store(store)
    , m_draws(draws)
    , m_kinds(plans::kindsOfTab(tab))
{
    // The object name is the tab's page name, for example 杀胆计划页 for tab 1.
    setObjectName(defaultsOf(tab).page);
    buildControls();
}

void PlanPanel::buildControls()
{
    // Object names carry the tab number counted from 1, so tab 1's periods editor is named 计划期数2.
    const QString n = QString::number(m_tab + 1);
    const PanelDefaults &defaults = defaultsOf(m_tab);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);

    auto *radios = new QVBoxLayout;
    radios->setSpacing(2);
    m_kindButtons = new QButtonGroup(this);
    // Each button's id is its index in m_kinds, which checkedKind() maps back to a kind.
    for (std::size_t i = 0; i < m_kinds.size(); ++i) {
        const plans::PlanKindInfo &info = plans::kindInfo(m_kinds[i]);
        auto *r = named(new QRadioButton(fromGbk(info.name)), QStringLiteral("单选框") + fromGbk(info.name));
        // Never narrower than its caption, whatever the form beside it asks for.
        r->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        m_kindButtons->addButton(r, static_cast<int>(i));
        radios->addWidget(r);
        connect(r, &QRadioButton::clicked, this, [this, kind = m_kinds[i]] { loadKindSettings(kind); });
    }
    // The first kind starts checked; this and m_kinds.front() below need the tab to have at least
    // one kind.
    m_kindButtons->button(0)->setChecked(true);
    radios->addStretch(1);
    outer->addLayout(radios);

    auto *form = new QGridLayout;
    int row = 0;
    // Each form row holds two label/editor pairs: col 0 uses grid columns 0 and 1, col 1 uses
    // columns 2 and 3. A span of 3 stretches an editor across columns 1 to 3.
    auto addRow = [&](const QString &label, QWidget *w, int col = 0, int span = 1) {
        form->addWidget(new QLabel(label), row, col * 2);
        form->addWidget(w, row, col * 2 + 1, 1, span);
    };
    auto editor = [&](const QString &name, const QString &text) { return named(new QLineEdit(text), name + n); };

    m_formula = named(new QComboBox, QStringLiteral("使用公式") + n);
    m_formula->setEditable(true);
    m_formula->setInsertPolicy(QComboBox::NoInsert);
    m_formula->lineEdit()->setMaxLength(static_cast<int>(engine::formula::kMaxFormulaLength));
    addRow(QStringLiteral("使用公式："), m_formula, 0, 3);
    ++row;

    m_startIssue = named(new StartIssueBox(m_draws), QStringLiteral("计划开始期号") + n);
    addRow(defaults.startLabel, m_startIssue);
    m_periods = editor(QStringLiteral("计划期数"), defaults.periods);
    addRow(QStringLiteral("计划期数："), m_periods, 1);
    ++row;

    m_codeCount = editor(QStringLiteral("计划码数"), QStringLiteral("5"));
    addRow(QStringLiteral("计划码数："), m_codeCount);
    // Tabs 0 and 1 get a position list and the other tab gets position boxes. Exactly one of
    // m_position and m_boxes is set, and later code branches on m_position being null.
    if (m_tab < 2) {
        m_position = named(new QComboBox, QStringLiteral("计划位置组合框") + n);
        // Until a kind is loaded, the list holds the first kind's choices.
        fillChoices(m_position, plans::kindInfo(m_kinds.front()).positionChoices);
        addRow(QStringLiteral("计划位置："), m_position, 1);
    } else {
        m_boxes = new PositionBoxes(QString());
        addRow(QStringLiteral("选择位置："), m_boxes, 1);
        connect(m_boxes, &PositionBoxes::boxClicked, this, &PlanPanel::onPositionBoxClicked);
    }
    ++row;

    m_signature = editor(QStringLiteral("计划者签名"), defaults.signature);
    addRow(QStringLiteral("计划者签名："), m_signature);
    m_running = editor(QStringLiteral("计划进行中"), QStringLiteral("未开"));
    addRow(QStringLiteral("计划进行中："), m_running, 1);
    ++row;
    m_left = editor(QStringLiteral("左边符号"), QStringLiteral("【"));
    addRow(QStringLiteral("左边符号："), m_left);
    m_right = editor(QStringLiteral("右边符号"), QStringLiteral("】"));
    addRow(QStringLiteral("右边符号："), m_right, 1);
    ++row;
    m_hit = editor(QStringLiteral("验证正确"), QStringLiteral("对√"));
    addRow(QStringLiteral("验证正确："), m_hit);
    m_miss = editor(QStringLiteral("验证错误"), QStringLiteral("错Ｘ"));
    addRow(QStringLiteral("验证错误："), m_miss, 1);
    ++row;

    m_note = named(new SafePlainTextEdit, QStringLiteral("计划备注") + n);
    m_note->setPlainText(QStringLiteral("青鸾计划通"));
    m_note->setFixedHeight(40);
    addRow(QStringLiteral("计划备注"), m_note, 0, 3);
    ++row;

    auto *buttons = new QHBoxLayout;
    auto *saveFav = named(new QPushButton(QStringLiteral("收藏现公式")), QStringLiteral("收藏现公式") + n);
    auto *deleteFav = named(new QPushButton(QStringLiteral("删除现收藏")), QStringLiteral("删除现收藏") + n);
    auto *search = named(new QPushButton(QStringLiteral("搜索新的计划公式")), QStringLiteral("搜索计划公式") + n);
    buttons->addWidget(saveFav);
    buttons->addWidget(deleteFav);
    buttons->addWidget(search);
    buttons->addStretch(1);
    form->addLayout(buttons, row, 0, 1, 4);

    form->setVerticalSpacing(3);
    form->setContentsMargins(0, 0, 0, 0);
    // Only the two editor columns take spare width.
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);
    outer->addLayout(form, 1);

    connect(saveFav, &QPushButton::clicked, this, &PlanPanel::saveFavourite);
    connect(deleteFav, &QPushButton::clicked, this, &PlanPanel::deleteChosenFavourite);
    connect(search, &QPushButton::clicked, this, &PlanPanel::requestSearch);
    // activated fires only when the user picks an entry, not on the programmatic index changes
    // made elsewhere in this file.
    connect(m_formula, &QComboBox::activated, this, &PlanPanel::pickFavourite);
}

PlanKind PlanPanel::checkedKind() const
{
    const int i = m_kindButtons->checkedId();
    // checkedId() is -1 when no button is checked; the first kind stands in then.
    return i >= 0 ? m_kinds[static_cast<std::size_t>(i)] : m_kinds.front();
}

void PlanPanel::checkKind(PlanKind kind)
{
    // A kind not on this tab leaves the checked button as it was.
    for (std::size_t i = 0; i < m_kinds.size(); ++i)
        if (m_kinds[i] == kind)
            m_kindButtons->button(static_cast<int>(i))->setChecked(true);
}

void PlanPanel::loadKindSettings(PlanKind kind)
{
    // The formula list is rebuilt for every load, so each favourite carries its record number as
    // item data.
    const plans::KindPanelState state = plans::loadKindSettings(m_store, kind);

    m_formula->clear();
    if (m_position) {
        fillChoices(m_position, state.positionChoices);
        m_position->setCurrentIndex(0);
    }
    // Only the first tab lets the stored state enable or disable the code-count editor.
    if (m_tab == 0)
        m_codeCount->setEnabled(state.codeCountEditable);
    for (const auto &favourite : state.favourites)
        m_formula->addItem(fromGbk(favourite.formula), favourite.recordNumber);
    // Boxes are enabled here but not disabled; disabling happens below when the kind fixes them.
    if (m_boxes && state.boxesEnabled)
        m_boxes->setBoxesEnabled(true);

    // Setting the edit text selects no list entry, even one equal to it.
    m_formula->setCurrentIndex(-1);
    // With no stored settings, the editors keep what they held before: the defaults, or the
    // previous kind's values.
    if (state.settings) {
        const auto &s = *state.settings;
        m_formula->setEditText(fromGbk(s.formula));
        m_periods->setText(fromGbk(s.periods));
        m_codeCount->setText(fromGbk(s.codeCount));
        if (m_position)
            m_position->setCurrentIndex(state.positionIndex);
        else
            m_boxes->setPositions(state.boxes);
        m_signature->setText(fromGbk(s.signature));
        m_left->setText(fromGbk(s.leftSymbol));
        m_right->setText(fromGbk(s.rightSymbol));
        m_hit->setText(fromGbk(s.hitMark));
        m_miss->setText(fromGbk(s.missMark));
        m_running->setText(fromGbk(s.runningMark));
        m_note->setPlainText(noteForBox(s.note));
    }
    // This runs after the stored settings, so a kind's fixed positions win over any stored ones.
    if (state.boxesFixed) {
        m_boxes->setBoxesEnabled(false);
        m_boxes->setPositions(state.boxes);
    }
}

void PlanPanel::visit()
{
    // Loading only while the formula is empty keeps the user's typing when the tab is visited
    // again.
    if (m_formula->currentText().isEmpty())
        loadKindSettings(checkedKind());
}

void PlanPanel::resolveStartIssue()
{
    m_startIssue->resolve();
}

void PlanPanel::resetStartIssue()
{
    m_startIssue->reset();
}

void PlanPanel::onPositionBoxClicked(int box)
{
    // now[index] is the clicked box's state as shown; clickPositionBox decides the new set
    // according to the kind.
    const plans::Positions now = m_boxes->positions();
    const auto index = static_cast<std::size_t>(box);
    m_boxes->setPositions(plans::clickPositionBox(checkedKind(), now, index, now[index]));
}

PlanInputs PlanPanel::inputs() const
{
    PlanInputs in;
    in.kind = checkedKind();
    in.startIssue = toGbk(m_startIssue->currentText());
    auto &v = in.values;
    v.formula = toGbk(m_formula->currentText());
    v.periods = toGbk(m_periods->text());
    v.codeCount = toGbk(m_codeCount->text());
    // The box tab sends its positions as a mask instead of a list text.
    v.position = m_position ? toGbk(m_position->currentText()) : plans::positionsToMask(m_boxes->positions());
    v.signature = toGbk(m_signature->text());
    v.leftSymbol = toGbk(m_left->text());
    v.rightSymbol = toGbk(m_right->text());
    v.hitMark = toGbk(m_hit->text());
    v.missMark = toGbk(m_miss->text());
    v.runningMark = toGbk(m_running->text());
    // Turns the box's lines back into CRLF, the form the store and the report keep: "a\nb" becomes
    // "a\r\nb".
    v.note = toGbk(m_note->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
    // The hand-over's finding goes with the run only while the kind and formula still equal what
    // the search gave. Editing the formula or switching the kind drops it, though m_taken stays.
    if (m_taken && m_taken->kind == in.kind && m_taken->formula == v.formula)
        in.finding = m_taken->finding;
    return in;
}

void PlanPanel::takeFormula(const engine::search::FormulaHandOver &handOver)
{
    // The hand-over is kept first; then the kind is checked and its settings loaded, and the
    // hand-over's own values overwrite them.
    m_taken = handOver;
    checkKind(handOver.kind);
    loadKindSettings(handOver.kind);
    m_startIssue->setEditText(fromGbk(handOver.startIssue));
    m_periods->setText(fromGbk(handOver.periods));
    m_codeCount->setText(fromGbk(handOver.codeCount));
    // Deselecting before setting the text keeps any favourite entry from being selected, so
    // deleting needs an explicit pick.
    m_formula->setCurrentIndex(-1);
    m_formula->setEditText(fromGbk(handOver.formula));
    // An index the list does not hold keeps the entry the kind's settings gave: the run must
    // never go out with an empty position.
    if (m_position) {
        if (handOver.positionIndex >= 0 && handOver.positionIndex < m_position->count())
            m_position->setCurrentIndex(handOver.positionIndex);
    } else
        m_boxes->setPositions(handOver.boxes);
}

void PlanPanel::requestSearch()
{
    // The position list's index and the boxes' positions both go to the search; the missing
    // control gives index 0 or empty positions.
    emit searchRequested(engine::search::searchSeed(checkedKind(), toGbk(m_startIssue->currentText()),
        toGbk(m_periods->text()), toGbk(m_codeCount->text()), m_position ? m_position->currentIndex() : 0,
        m_boxes ? m_boxes->positions() : plans::Positions {}));
}

void PlanPanel::saveFavourite()
{
    const auto outcome = plans::saveFavourite(
        m_store, checkedKind(), toGbk(m_formula->currentText()), toGbk(m_periods->text()), toGbk(m_codeCount->text()));
    // The store's error text is shown as UTF-8, while its messages are converted from GBK.
    if (!outcome) {
        Messages::show(this, QString::fromStdString(outcome.error()));
        return;
    }
    if (outcome->status == plans::SaveFavouriteStatus::AlreadyKept) {
        Messages::show(this, fromGbk(plans::messages::favouriteAlreadyKept()));
        return;
    }
    Messages::show(this, fromGbk(plans::messages::favouriteKept()));
    // Adding an entry must not change what the edit shows.
    const QString shown = m_formula->currentText();
    const int current = m_formula->currentIndex();
    // The new entry carries its record number, so it can be deleted or picked without reloading
    // the kind.
    m_formula->addItem(shown, outcome->recordNumber);
    // addItem on an empty list selects the new item and replaces the edit text; restoring the
    // index and the text undoes that.
    m_formula->setCurrentIndex(current);
    m_formula->setEditText(shown);
}

void PlanPanel::deleteChosenFavourite()
{
    const int index = m_formula->currentIndex();
    std::optional<std::int32_t> record;
    // Only a selected favourite with record data counts; typed text with index -1 is refused with
    // a message.
    if (index >= 0 && m_formula->itemData(index).isValid())
        record = m_formula->itemData(index).toInt();
    if (!record) {
        Messages::show(this, QStringLiteral("请先在公式列表中选择一个收藏的公式，再删除。"));
        return;
    }
    // When the store refuses the delete, the list stays as it was and no message is shown here.
    if (plans::deleteChosenFavourite(m_store, record)) {
        const QString shown = m_formula->currentText();
        m_formula->removeItem(index);
        // After removal nothing is selected, but the formula text the user saw stays in the edit.
        m_formula->setCurrentIndex(-1);
        m_formula->setEditText(shown);
    }
}

void PlanPanel::pickFavourite(int listIndex)
{
    const QVariant record = m_formula->itemData(listIndex);
    // Entries without a record number are ignored.
    if (!record.isValid())
        return;
    // Picking fills only the periods and the code count; the formula text comes from the chosen
    // entry itself.
    if (auto pick = plans::pickFavourite(m_store, record.toInt())) {
        m_periods->setText(fromGbk(pick->periods));
        m_codeCount->setText(fromGbk(pick->codeCount));
    }
}

} // namespace ql::ui
