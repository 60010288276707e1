#include "ui/board/boardpage.h"

#include "ui/common/widgets.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ql::ui {

BoardPage::BoardPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("信息发布页"));
    m_grid = named(new QTableWidget(this), QStringLiteral("信息表格"));
    (new QVBoxLayout(this))->addWidget(m_grid);
    // The grid's row header is zero wide: the view's own vertical header, hidden, plays it.
    // 发起人 is kept for each row but never shown.
    const struct {
        QString header;
        int width;
    } columns[] = {{QStringLiteral("序号"), 30}, {QStringLiteral("顶"), 26}, {QStringLiteral("标题"), 210},
        {QStringLiteral("浏览数"), 50}, {QStringLiteral("发起人"), 0}};
    constexpr int count = static_cast<int>(std::size(columns));
    m_grid->setColumnCount(count);
    m_grid->verticalHeader()->setVisible(false);
    for (int c = 0; c < count; ++c) {
        m_grid->setHorizontalHeaderItem(c, new QTableWidgetItem(columns[c].header));
        m_grid->setColumnWidth(c, columns[c].width);
    }
    m_grid->setColumnHidden(count - 1, true);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

} // namespace ql::ui
