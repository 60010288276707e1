#include "ui/adslots/adslotspanel.h"

#include "ui/adslots/adslot.h"
#include "ui/common/qtext.h"
#include "ui/common/weblinks.h"
#include "ui/common/widgets.h"

#include "online/adslotsclient.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ql::ui {

namespace {

// Slot number, picture box, link box, and where the slot sits: frame 0 分组框7, 1 分组框3,
// 2 外形框8, 3 外形框19; row and column inside the frame.
struct Place {
    int slot;
    const char *picture;
    const char *link;
    int frame;
    int row;
    int column;
};

constexpr std::array<Place, 24> kPlaces = {{
    {1, "图片框1", "超1", 0, 0, 0},
    {2, "图片框2", "超2", 0, 0, 1},
    {3, "图片框3", "超3", 0, 0, 2},
    {4, "图片框4", "超4", 0, 0, 3},
    {5, "图片框5", "超5", 0, 0, 4},
    {6, "图片框6", "超6", 0, 0, 5},
    {18, "图片框7", "超7", 0, 0, 6},
    {7, "图1", "超q1", 1, 0, 0},
    {8, "图2", "超q2", 1, 0, 1},
    {9, "图3", "超q3", 1, 0, 2},
    {10, "图4", "超q4", 1, 0, 3},
    {11, "图5", "超q5", 1, 0, 4},
    {12, "图6", "超q6", 1, 0, 5},
    {13, "图7", "超q7", 1, 1, 0},
    {14, "图8", "超q8", 1, 1, 1},
    {15, "图9", "超q9", 1, 1, 2},
    {16, "图10", "超q10", 1, 1, 3},
    {17, "图11", "超q11", 1, 1, 4},
    {19, "图12", "超q12", 2, 0, 0},
    {20, "图13", "超q13", 2, 0, 1},
    {21, "图14", "超q14", 2, 0, 2},
    {22, "图15", "超q15", 2, 0, 3},
    {23, "图16", "超q16", 2, 0, 4},
    {24, "图17", "超q17", 3, 0, 0},
}};

QGridLayout *slotGrid(QWidget *frame)
{
    auto *grid = new QGridLayout(frame);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(4);
    return grid;
}

} // namespace

AdSlotsPanel::AdSlotsPanel(QWidget *parent)
    : QWidget(parent)
{
    auto *groupTop = named(new QGroupBox(QStringLiteral("推荐网站")), QStringLiteral("分组框7"));
    auto *groupMiddle = named(new QGroupBox(QStringLiteral("合作伙伴")), QStringLiteral("分组框3"));
    auto *shapeLeft = named(new QFrame, QStringLiteral("外形框8"));
    auto *shapeRight = named(new QFrame, QStringLiteral("外形框19"));
    for (QFrame *shape : {shapeLeft, shapeRight})
        shape->setFrameShape(QFrame::StyledPanel);
    const std::array<QGridLayout *, 4> grids
        = {slotGrid(groupTop), slotGrid(groupMiddle), slotGrid(shapeLeft), slotGrid(shapeRight)};

    for (const Place &place : kPlaces) {
        auto *slot = new AdSlot(QString::fromUtf8(place.picture), QString::fromUtf8(place.link));
        grids[static_cast<std::size_t>(place.frame)]->addWidget(slot, place.row, place.column);
        m_slots[static_cast<std::size_t>(place.slot - 1)] = slot;
        connect(slot, &AdSlot::opened, this, &AdSlotsPanel::linkOpened);
    }
    for (QGridLayout *grid : grids)
        grid->setColumnStretch(grid->columnCount(), 1);

    m_contact = named(new QLabel, QStringLiteral("超级链接"));
    connect(m_contact, &QLabel::linkActivated, this, &AdSlotsPanel::linkOpened);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(shapeLeft);
    bottom->addWidget(shapeRight);
    bottom->addStretch(1);
    bottom->addWidget(m_contact);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(groupTop);
    layout->addWidget(groupMiddle);
    layout->addLayout(bottom);
}

void AdSlotsPanel::setContactAddress(const QString &address)
{
    m_contactAddress = address;
    m_contact->setText(linkMarkup(address, QStringLiteral("广告联系客服")));
    for (AdSlot *slot : m_slots)
        slot->showVacant(address);
}

void AdSlotsPanel::apply(const online::SlotLoad &load)
{
    for (const online::SlotFill &fill : load.fills) {
        if (fill.slot < 1 || fill.slot > static_cast<int>(m_slots.size()))
            continue;
        AdSlot *target = slot(fill.slot);
        if (fill.vacant)
            target->showVacant(m_contactAddress);
        else
            target->fill(QByteArray::fromStdString(fill.picture), fromGbk(fill.link));
    }
}

} // namespace ql::ui
