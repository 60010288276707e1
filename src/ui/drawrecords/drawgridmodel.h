#pragma once
// The draw grid 表格 as a view over the DrawTable: issue, result, the four derived columns,
// and the plan/verdict cells the plan runs write.

#include "draws/drawtable.h"

#include <QAbstractTableModel>

namespace ql::ui {

class DrawGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Issue, Result, Parity, Shape, Sum, Span, Plan, Verdict, ColumnCount };

    explicit DrawGridModel(engine::draws::DrawTable &table, QObject *parent = nullptr);
    ~DrawGridModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Header texts and widths of the grid's columns.
    static QString headerText(int column);
    static int columnWidth(int column);

private:
    void onTableChanged(engine::draws::DrawTable::Change change, std::size_t index);

    engine::draws::DrawTable &m_table;
};

} // namespace ql::ui
