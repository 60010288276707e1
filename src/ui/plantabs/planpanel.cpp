#include "ui/plantabs/planpanel.h"

#include "ui/common/safetextedit.h"

#include "formula/formulaevaluator.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ql::ui {

const QStringList &positionNames()
{
    static const QStringList names = {QStringLiteral("万"), QStringLiteral("千"), QStringLiteral("百"),
                                      QStringLiteral("十"), QStringLiteral("个")};
    return names;
}

namespace {

const QStringList &kindsOfTab(int tab)
{
    static const QStringList tabs[3] = {
        {QStringLiteral("定位计划"), QStringLiteral("二星计划"), QStringLiteral("三星计划"), QStringLiteral("四星计划"),
         QStringLiteral("五星计划"), QStringLiteral("五星毒胆")},
        {QStringLiteral("定位杀胆"), QStringLiteral("二星杀胆"), QStringLiteral("三星杀胆"), QStringLiteral("四星杀胆"),
         QStringLiteral("五星杀胆")},
        {QStringLiteral("任选计划"), QStringLiteral("单双计划"), QStringLiteral("大小计划"), QStringLiteral("后三和尾")},
    };
    return tabs[tab];
}

QLineEdit *editor(const QString &name, const QString &text)
{
    auto *e = new QLineEdit(text);
    e->setObjectName(name);
    return e;
}

}  // namespace

PlanPanel::PlanPanel(int tab, QWidget *parent) : QWidget(parent), m_tab(tab), m_kinds(kindsOfTab(tab))
{
    const QString n = QString::number(tab + 1);
    static const QString pages[3] = {QStringLiteral("定胆计划页"), QStringLiteral("杀胆计划页"), QStringLiteral("其它计划页")};
    setObjectName(pages[tab]);

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    auto *radios = new QVBoxLayout;
    radios->setSpacing(2);
    m_group = new QButtonGroup(this);
    for (int i = 0; i < m_kinds.size(); ++i) {
        auto *r = new QRadioButton(m_kinds[i]);
        r->setObjectName(QStringLiteral("单选框") + m_kinds[i]);
        m_group->addButton(r, i);
        r->setMinimumWidth(r->sizeHint().width());
        m_radios.append(r);
        radios->addWidget(r);
        connect(r, &QRadioButton::clicked, this, [this, i] { emit kindClicked(i); });
    }
    m_radios.first()->setChecked(true);
    radios->addStretch(1);
    outer->addLayout(radios);

    auto *form = new QGridLayout;
    int row = 0;
    auto addRow = [&](const QString &label, QWidget *w, int col = 0, int span = 1) {
        form->addWidget(new QLabel(label), row, col * 2);
        form->addWidget(w, row, col * 2 + 1, 1, span);
    };

    m_formula = new QComboBox;
    m_formula->setObjectName(QStringLiteral("使用公式") + n);
    m_formula->setEditable(true);
    m_formula->setInsertPolicy(QComboBox::NoInsert);
    m_formula->lineEdit()->setMaxLength(static_cast<int>(engine::formula::kMaxFormulaLength));
    addRow(QStringLiteral("使用公式："), m_formula, 0, 3);
    ++row;

    m_startIssue = new QComboBox;
    m_startIssue->setObjectName(QStringLiteral("计划开始期号") + n);
    m_startIssue->setEditable(true);
    m_startIssue->setInsertPolicy(QComboBox::NoInsert);
    m_startIssue->addItems({QStringLiteral("最近20期"), QStringLiteral("最近40期"), QStringLiteral("最近100期")});
    addRow(tab == 0 ? QStringLiteral("计划开始期号：") : QStringLiteral("计划开始期数："), m_startIssue);
    static const QString periodDefaults[3] = {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("3")};
    m_periods = editor(QStringLiteral("计划期数") + n, periodDefaults[tab]);
    addRow(QStringLiteral("计划期数："), m_periods, 1);
    ++row;

    m_codeCount = editor(QStringLiteral("计划码数") + n, QStringLiteral("5"));
    addRow(QStringLiteral("计划码数："), m_codeCount);
    if (tab < 2) {
        m_position = new QComboBox;
        m_position->setObjectName(QStringLiteral("计划位置组合框") + n);
        m_position->addItems({QStringLiteral("个位"), QStringLiteral("十位"), QStringLiteral("百位"), QStringLiteral("千位")});
        addRow(QStringLiteral("计划位置："), m_position, 1);
    } else {
        auto *boxes = new QWidget;
        auto *bl = new QHBoxLayout(boxes);
        bl->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < 5; ++i) {
            auto *b = new QCheckBox(positionNames()[i]);
            b->setObjectName(QStringLiteral("选择框") + positionNames()[i]);
            m_boxes[static_cast<size_t>(i)] = b;
            bl->addWidget(b);
            connect(b, &QCheckBox::clicked, this, [this, i] { emit positionBoxClicked(i); });
        }
        addRow(QStringLiteral("选择位置："), boxes, 1);
    }
    ++row;

    static const QString signatures[3] = {QStringLiteral("青鸾"), QStringLiteral("青鸾时时彩"), QStringLiteral("青鸾时时彩")};
    m_signature = editor(QStringLiteral("计划者签名") + n, signatures[tab]);
    addRow(QStringLiteral("计划者签名："), m_signature);
    m_running = editor(QStringLiteral("计划进行中") + n, QStringLiteral("未开"));
    addRow(QStringLiteral("计划进行中："), m_running, 1);
    ++row;
    m_left = editor(QStringLiteral("左边符号") + n, QStringLiteral("【"));
    addRow(QStringLiteral("左边符号："), m_left);
    m_right = editor(QStringLiteral("右边符号") + n, QStringLiteral("】"));
    addRow(QStringLiteral("右边符号："), m_right, 1);
    ++row;
    m_hit = editor(QStringLiteral("验证正确") + n, QStringLiteral("对√"));
    addRow(QStringLiteral("验证正确："), m_hit);
    m_miss = editor(QStringLiteral("验证错误") + n, QStringLiteral("错Ｘ"));
    addRow(QStringLiteral("验证错误："), m_miss, 1);
    ++row;

    m_note = new SafePlainTextEdit;
    m_note->setObjectName(QStringLiteral("计划备注") + n);
    m_note->setPlainText(QStringLiteral("青鸾计划通"));
    m_note->setFixedHeight(40);
    addRow(QStringLiteral("计划备注"), m_note, 0, 3);
    ++row;

    auto *buttons = new QHBoxLayout;
    m_saveFav = new QPushButton(QStringLiteral("收藏现公式"));
    m_saveFav->setObjectName(QStringLiteral("收藏现公式") + n);
    m_deleteFav = new QPushButton(QStringLiteral("删除现收藏"));
    m_deleteFav->setObjectName(QStringLiteral("删除现收藏") + n);
    m_search = new QPushButton(QStringLiteral("搜索新的计划公式"));
    m_search->setObjectName(QStringLiteral("搜索计划公式") + n);
    buttons->addWidget(m_saveFav);
    buttons->addWidget(m_deleteFav);
    buttons->addWidget(m_search);
    buttons->addStretch(1);
    form->addLayout(buttons, row, 0, 1, 4);

    form->setVerticalSpacing(3);
    form->setContentsMargins(0, 0, 0, 0);
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);
    outer->addLayout(form, 1);
}

int PlanPanel::checkedKindIndex() const { return m_group->checkedId(); }

QString PlanPanel::checkedKind() const
{
    int i = checkedKindIndex();
    return i >= 0 ? m_kinds[i] : QString();
}

void PlanPanel::checkKind(int index)
{
    if (index >= 0 && index < m_radios.size())
        m_radios[index]->setChecked(true);
}

std::array<bool, 5> PlanPanel::positionFlags() const
{
    std::array<bool, 5> f{};
    for (size_t i = 0; i < 5; ++i)
        f[i] = m_boxes[i] && m_boxes[i]->isChecked();
    return f;
}

void PlanPanel::setPositionFlags(const std::array<bool, 5> &flags)
{
    for (size_t i = 0; i < 5; ++i)
        if (m_boxes[i])
            m_boxes[i]->setChecked(flags[i]);
}

void PlanPanel::setPositionBoxesEnabled(bool enabled)
{
    for (auto *b : m_boxes)
        if (b)
            b->setEnabled(enabled);
}

}  // namespace ql::ui
