/*
 * Shows the DrawTable as a flat eight-column Qt table, one row per draw with row 0 the newest,
 * reading each cell from the table on every data call. The table reports its changes through the
 * single listener set in the constructor, and onTableChanged turns each one into the matching Qt
 * notification.
 */
#include "ui/drawrecords/drawgridmodel.h"

#include "ui/common/qtext.h"

#include <QBrush>
#include <QColor>

namespace ql::ui {

using engine::draws::DrawTable;

DrawGridModel::DrawGridModel(DrawTable &table, QObject *parent)
    : QAbstractTableModel(parent)
    , m_table(table)
{
    // The table holds one listener, and this one forwards every change to onTableChanged.
    m_table.setListener([this](DrawTable::Change c, std::size_t i) { onTableChanged(c, i); });
}

DrawGridModel::~DrawGridModel()
{
    // Cleared so the table never calls into a destroyed model.
    m_table.setListener(nullptr);
}

int DrawGridModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : static_cast<int>(m_table.drawCount());
}

int DrawGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString DrawGridModel::headerText(int column)
{
    switch (column) {
    case Issue:
        return QStringLiteral("开奖期号");
    case Result:
        return QStringLiteral("开奖号");
    case Parity:
        return QStringLiteral("单双");
    case Shape:
        return QStringLiteral("后三");
    case Sum:
        return QStringLiteral(" 和");
    case Span:
        return QStringLiteral("跨");
    case Plan:
        return QStringLiteral("计划");
    case Verdict:
        return QStringLiteral("验");
    }
    // A column outside the enum, ColumnCount included, has no header text.
    return QString();
}

int DrawGridModel::columnWidth(int column)
{
    // Design widths in pixels, in enum order: columnWidth(Issue) is 90, and columnWidth(8) is 0.
    static const int widths[ColumnCount] = {90, 50, 30, 30, 30, 20, 50, 20};
    return column >= 0 && column < ColumnCount ? widths[column] : 0;
}

QVariant DrawGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return headerText(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

QVariant DrawGridModel::data(const QModelIndex &index, int role) const
{
    // A row past the table's end, such as an index a view still holds, gets no data.
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= m_table.drawCount())
        return {};
    const auto &rec = m_table.at(static_cast<std::size_t>(index.row()));
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case Issue:
            // Issue, result and the derived texts are GBK bytes turned into QString; sum and span
            // go out as numbers.
            return fromGbk(rec.issue);
        case Result:
            return fromGbk(rec.result);
        case Parity:
            return fromGbk(engine::draws::parityText(rec.derived));
        case Shape:
            return fromGbk(engine::draws::shapeText(rec.derived));
        case Sum:
            return rec.derived.sum;
        case Span:
            return rec.derived.span;
        case Plan:
            return fromGbk(rec.planCell);
        case Verdict:
            // Hit shows √ and Miss ×; any other verdict leaves the cell blank, and the foreground
            // colour below follows the same split.
            if (rec.verdict == engine::draws::Verdict::Hit)
                return QStringLiteral("√");
            if (rec.verdict == engine::draws::Verdict::Miss)
                return QStringLiteral("×");
            return QString();
        }
        break;
    case Qt::ToolTipRole:
        // A plan wider than its column is cut short on screen; the tip shows all of it.
        if (index.column() == Plan && !rec.planCell.empty())
            return fromGbk(rec.planCell);
        break;
    case Qt::BackgroundRole:
        // Only the shape column is tinted: Leopard red, Group3 yellow, and any other shape keeps
        // the view's background.
        if (index.column() == Shape) {
            if (rec.derived.shape == engine::draws::Shape::Leopard)
                return QBrush(QColor(255, 0, 0));
            if (rec.derived.shape == engine::draws::Shape::Group3)
                return QBrush(QColor(255, 255, 0));
        }
        break;
    case Qt::ForegroundRole:
        if (index.column() == Verdict && rec.verdict != engine::draws::Verdict::None)
            return QBrush(rec.verdict == engine::draws::Verdict::Hit ? QColor(0, 0, 255) : QColor(255, 0, 0));
        break;
    case Qt::TextAlignmentRole:
        if (index.column() == Sum || index.column() == Span || index.column() == Plan || index.column() == Verdict)
            return int(Qt::AlignCenter);
        return int(Qt::AlignVCenter | Qt::AlignLeft);
    default:
        break;
    }
    return {};
}

void DrawGridModel::onTableChanged(DrawTable::Change change, std::size_t index)
{
    switch (change) {
    case DrawTable::Change::AboutToAddNewest:
        // Newest draws go on top, so every addition is an insertion of row 0.
        beginInsertRows(QModelIndex(), 0, 0);
        break;
    case DrawTable::Change::AddedNewest:
        endInsertRows();
        break;
    case DrawTable::Change::AboutToReset:
        beginResetModel();
        break;
    case DrawTable::Change::Reset:
        endResetModel();
        break;
    case DrawTable::Change::Cells: {
        const int row = static_cast<int>(index);
        // A cell change covers only the plan and verdict columns of that one row.
        emit dataChanged(this->index(row, Plan), this->index(row, Verdict));
        break;
    }
    case DrawTable::Change::AllCells:
        // On an empty table the indexes would be invalid, so nothing is sent.
        if (rowCount() > 0)
            emit dataChanged(this->index(0, Plan), this->index(rowCount() - 1, Verdict));
        break;
    }
}

} // namespace ql::ui
