#include "ui/shrink/shrinkpage.h"

#include "ui/common/widgets.h"

#include <QAbstractItemModel>
#include <QHBoxLayout>
#include <QLabel>

namespace ql::ui {

ShrinkPage::ShrinkPage(QAbstractItemModel *draws, QWidget *parent)
    : QWidget(parent)
    , m_draws(draws)
{
    setObjectName(QStringLiteral("号码缩水页"));
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("当前可统计记录：")));
    m_count = named(new QLabel(QStringLiteral("126")), QStringLiteral("可过滤数标签"));
    layout->addWidget(m_count);
    layout->addStretch(1);
    // An emptied table (a load starting) keeps the last count until the new draws are in.
    connect(draws, &QAbstractItemModel::rowsInserted, this, &ShrinkPage::showCount);
    connect(draws, &QAbstractItemModel::modelReset, this, [this] {
        if (m_draws->rowCount() > 0)
            showCount();
    });
}

void ShrinkPage::showCount()
{
    m_count->setText(QString::number(m_draws->rowCount()));
}

} // namespace ql::ui
