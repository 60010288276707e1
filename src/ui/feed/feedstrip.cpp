/*
 * Builds the strip above the draw records and turns its widgets into a few signals and setters.
 * Each combo entry carries its LotteryKind as item data, which lottery() and selectLottery() read
 * and match. Only user actions raise signals: a pick from the box, a click on the update button,
 * or any change of 编辑框5. The caller drives the rest through setLoading, setCountdown and
 * writeNextCheck. The widget layout follows the object names set on each widget.
 */
#include "ui/feed/feedstrip.h"

#include "ui/common/widgets.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace ql::ui {

using engine::draws::LotteryKind;

FeedStrip::FeedStrip(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("状态框"));
    auto *grid = new QVBoxLayout(this);
    grid->setContentsMargins(2, 2, 2, 2);

    auto *row1 = new QHBoxLayout;
    row1->addWidget(new QLabel(QStringLiteral("  彩种：")));
    // Each entry stores its LotteryKind as item data, so lookups go by kind and not by caption or
    // row.
    m_lottery = named(new QComboBox, QStringLiteral("彩种组合框"));
    m_lottery->addItem(QStringLiteral("重庆时时彩"), QVariant::fromValue(LotteryKind::Chongqing));
    m_lottery->addItem(QStringLiteral("江西时时彩"), QVariant::fromValue(LotteryKind::Jiangxi));
    row1->addWidget(m_lottery);
    m_update = named(new QPushButton(QStringLiteral("手动更新")), QStringLiteral("手动更新开奖记录"));
    row1->addWidget(m_update);
    row1->addStretch(1);
    grid->addLayout(row1);

    auto *row2 = new QHBoxLayout;
    row2->addWidget(named(new QLabel(QStringLiteral("开奖倒计时：")), QStringLiteral("标签2")));
    m_countdown = named(new QLabel(QStringLiteral("12:26")), QStringLiteral("时标签"));
    // The countdown changes every second; a label as wide as its widest text keeps the next
    // check box from moving with it.
    const QFontMetrics fm(m_countdown->font());
    m_countdown->setFixedWidth(
        std::max(fm.horizontalAdvance(QStringLiteral("刷新记录中")), fm.horizontalAdvance(QStringLiteral("88：88")))
        + 4);
    row2->addWidget(m_countdown);
    row2->addStretch(1);
    row2->addWidget(named(new QLabel(QStringLiteral("检测下期：")), QStringLiteral("标签1")));
    m_nextCheck = named(new QLineEdit, QStringLiteral("编辑框5"));
    // The box is made wide enough for a full sample date with seconds, plus 12 pixels of padding,
    // so a written next-check time shows whole.
    m_nextCheck->setMinimumWidth(
        QFontMetrics(m_nextCheck->font()).horizontalAdvance(QStringLiteral("2015年10月10日10时20分30秒")) + 12);
    row2->addWidget(m_nextCheck);
    grid->addLayout(row2);

    // QComboBox::activated fires only on a user's choice, including a re-pick of the entry already
    // shown, and never on setCurrentIndex. That is why selectLottery() stays silent while a
    // re-pick still starts a load.
    connect(m_lottery, &QComboBox::activated, this, [this] { emit lotteryPicked(lottery()); });
    connect(m_update, &QPushButton::clicked, this, &FeedStrip::manualUpdateClicked);
    // Both user edits and programmatic setText reach nextCheckChanged through this connection.
    connect(m_nextCheck, &QLineEdit::textChanged, this, &FeedStrip::nextCheckChanged);
}

LotteryKind FeedStrip::lottery() const
{
    // With no entry chosen (only while the box is being refilled) the rule is: not Chongqing.
    const QVariant chosen = m_lottery->currentData();
    return chosen.isValid() ? chosen.value<LotteryKind>() : LotteryKind::Jiangxi;
}

void FeedStrip::selectLottery(LotteryKind kind)
{
    // A kind with no matching entry gives findData -1, which clears the selection; lottery() then
    // answers Jiangxi.
    m_lottery->setCurrentIndex(m_lottery->findData(QVariant::fromValue(kind)));
}

QString FeedStrip::nextCheckText() const
{
    return m_nextCheck->text();
}

void FeedStrip::setLoading(bool loading)
{
    m_update->setEnabled(!loading);
}

void FeedStrip::setCountdown(const QString &text)
{
    m_countdown->setText(text);
}

void FeedStrip::writeNextCheck(const QString &text)
{
    // Writing identical text through setText raises no textChanged, so this branch emits
    // nextCheckChanged itself. A write of the same time still counts as one change.
    if (text == m_nextCheck->text())
        emit nextCheckChanged();
    else
        m_nextCheck->setText(text);
}

} // namespace ql::ui
