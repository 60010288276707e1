#pragma once
// The rows of 搜索列表框: 公式, 准确率, 下期计划, 已开, then the honest figures 此前准确率 and
// 偶然概率. New rows come in at the top; a header click sorts them by the engine's rule.

#include "search/backtest.h"

#include <QAbstractTableModel>

#include <deque>
#include <vector>

namespace ql::ui {

class SearchResultsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Formula, Rate, Plan, Opened, EarlierRate, Chance, ColumnCount };

    explicit SearchResultsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Rows in the order found; each goes on top of the ones before.
    void addRows(std::vector<engine::search::SearchRow> rows);
    void clear();
    // Sorted by the cells of `column`; selections and the current row follow their rows.
    void sortBy(int column, bool ascending);
    // The row shown at `row`; null outside the list.
    const engine::search::SearchRow *rowAt(int row) const;

    static int columnWidth(int column);

private:
    std::deque<engine::search::SearchRow> m_rows; // as shown, top first
};

} // namespace ql::ui
