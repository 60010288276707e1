/*
 * Lays out the formula-search widgets: a kind list, a position list or five position check boxes
 * sharing one place, a start issue, the plan settings, two buttons with a progress label and a
 * four-column results tree. Only the five check boxes get accessors, read and written as an array
 * of flags in box order. No signal is connected here, and header clicks are left for another
 * object to sort on.
 */
#include "ui/searchpanel/searchpanel.h"
#include "ui/common/widgets.h"

#include "ui/common/qtext.h"
#include "ui/plantabs/planpanel.h"

#include "search/searchpanelrules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ql::ui {
SearchPanel::SearchPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("找公式页"));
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
    // Entries are added as text only, with no data attached to them.
    for (const auto &entry : engine::search::searchKindEntries())
        m_kind->addItem(fromGbk(entry));
    form->addWidget(m_kind, row, 1);
    ++row;

    // Two frames in one place: a position list for the positional kinds, five boxes for the
    // kinds that pick positions freely.
    auto *place = new QWidget;
    auto *placeLayout = new QHBoxLayout(place);
    placeLayout->setContentsMargins(0, 0, 0, 0);
    m_frame1 = named(new QFrame, QStringLiteral("找公式位外形框1"));
    auto *f1 = new QHBoxLayout(m_frame1);
    f1->setContentsMargins(0, 0, 0, 0);
    f1->addWidget(new QLabel(QStringLiteral("选择位置：")));
    m_position = named(new QComboBox, QStringLiteral("找位置组合框"));
    // A fixed list of four entries, not taken from the kind.
    m_position->addItems({QStringLiteral("个位"), QStringLiteral("十位"), QStringLiteral("百位"), QStringLiteral("千位")});
    f1->addWidget(m_position, 1);
    m_frame2 = named(new QFrame, QStringLiteral("找公式位外形框2"));
    auto *f2 = new QHBoxLayout(m_frame2);
    f2->setContentsMargins(0, 0, 0, 0);
    f2->addWidget(new QLabel(QStringLiteral("选择位置：")));
    // Needs positionNames() to hold at least five names; each box's object name is 选择框, its
    // position name, then 1.
    for (int i = 0; i < 5; ++i) {
        auto *b = named(new QCheckBox(positionNames()[i]), QStringLiteral("选择框") + positionNames()[i] + QStringLiteral("1"));
        m_boxes[static_cast<size_t>(i)] = b;
        f2->addWidget(b);
    }
    // The position list shows first; only one of the two frames is meant to be visible.
    m_frame2->setVisible(false);
    placeLayout->addWidget(m_frame1);
    placeLayout->addWidget(m_frame2);
    form->addWidget(place, row, 0, 1, 2);
    ++row;

    form->addWidget(new QLabel(QStringLiteral("开始：")), row, 0);
    m_startIssue = named(new QComboBox, QStringLiteral("找公式期号组合框"));
    // Editable so an issue can be typed; NoInsert keeps typed text out of the three preset
    // entries.
    m_startIssue->setEditable(true);
    m_startIssue->setInsertPolicy(QComboBox::NoInsert);
    m_startIssue->addItems({QStringLiteral("最近20期"), QStringLiteral("最近40期"), QStringLiteral("最近100期")});
    form->addWidget(m_startIssue, row++, 1);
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
    m_toggle = named(new QPushButton(QStringLiteral("开始搜索")), QStringLiteral("开始搜索"));
    m_use = named(new QPushButton(QStringLiteral("使用当前公式")), QStringLiteral("使用当前公式按钮"));
    m_progress = named(new QLabel(QStringLiteral("0/100")), QStringLiteral("进度标签"));
    buttons->addWidget(m_toggle);
    buttons->addWidget(m_use);
    buttons->addWidget(m_progress);
    form->addLayout(buttons, row++, 0, 1, 2);
    form->setVerticalSpacing(2);
    columns->addLayout(form);

    auto *right = new QVBoxLayout;
    m_results = named(new QTreeWidget, QStringLiteral("搜索列表框"));
    m_results->setRootIsDecorated(false);
    m_results->setColumnCount(4);
    m_results->setHeaderLabels({QStringLiteral("公式"), QStringLiteral("准确率"), QStringLiteral("下期计划"), QStringLiteral("已开")});
    // Four widths for the four columns set above; the array and the loop bound must stay in step
    // with setColumnCount.
    const int widths[] = {98, 50, 60, 40};
    for (int c = 0; c < 4; ++c)
        m_results->setColumnWidth(c, widths[c]);
    // The controller sorts on header clicks. Turning the view's own sorting off also makes the
    // header unclickable, so that comes first.
    m_results->setSortingEnabled(false);
    m_results->header()->setSectionsClickable(true);
    m_results->header()->setStretchLastSection(false);
    right->addWidget(m_results, 1);
    m_testing = named(new QLabel(QStringLiteral("搜索的公式有可能会有一期的计算误差。")), QStringLiteral("测试公式标签"));
    right->addWidget(m_testing);
    columns->addLayout(right, 1);
}

// Index i is the i-th box created in the constructor, the same order setPositionFlags writes, so a
// read then write round-trips.
std::array<bool, 5> SearchPanel::positionFlags() const
{
    std::array<bool, 5> f{};
    for (size_t i = 0; i < 5; ++i)
        f[i] = m_boxes[i]->isChecked();
    return f;
}

void SearchPanel::setPositionFlags(const std::array<bool, 5> &flags)
{
    for (size_t i = 0; i < 5; ++i)
        m_boxes[i]->setChecked(flags[i]);
}

void SearchPanel::setPositionBoxesEnabled(bool enabled)
{
    // Enables or disables all five boxes together; their checked state is left as it is.
    for (auto *b : m_boxes)
        b->setEnabled(enabled);
}

}  // namespace ql::ui
