/*
 * Table model over a deque of engine search rows, kept in display order with the top row first.
 * Every cell's text comes from engine::search::cellText for that row and column, passed through
 * fromGbk. New batches are pushed on top, and the engine's sortOrder rearranges the rows by the
 * text of one column. Persistent indexes such as the selection and the current row are moved along
 * with their rows when the order changes.
 */
#include "ui/searchpanel/searchresultsmodel.h"

#include "ui/common/qtext.h"

#include "search/resultsort.h"

namespace ql::ui {

SearchResultsModel::SearchResultsModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

int SearchResultsModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent gets 0 rows because the model is a flat table and no item has children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int SearchResultsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SearchResultsModel::data(const QModelIndex &index, int role) const
{
    // Guards against an index whose row lies past the deque, which is possible if the index
    // outlived a reset or a removal.
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= m_rows.size())
        return {};
    // The formula column is narrow: the whole formula is its tip.
    if (role == Qt::DisplayRole || (role == Qt::ToolTipRole && index.column() == Formula))
        return fromGbk(engine::search::cellText(m_rows[static_cast<std::size_t>(index.row())], index.column()));
    return {};
}

QVariant SearchResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::ToolTipRole) {
        // Only the two columns with the less obvious figures get a header tip; every other column
        // returns an empty QVariant and so shows no tip.
        if (section == EarlierRate)
            return QStringLiteral("同一公式、同样设置，在搜索所用各期之前同样多的开奖上的准确率。");
        if (section == Chance)
            return QStringLiteral(
                "纯凭运气的同形计划在这些开奖上至少验证同样多次的概率；试过成千上万个公式后，小概率也常会出现。");
        return {};
    }
    // Other roles and the vertical header fall back to the base class defaults.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Formula:
        return QStringLiteral("公式");
    case Rate:
        return QStringLiteral("准确率");
    case Plan:
        return QStringLiteral("下期计划");
    case Opened:
        return QStringLiteral("已开");
    case EarlierRate:
        return QStringLiteral("此前准确率");
    case Chance:
        return QStringLiteral("偶然概率");
    default:
        return {};
    }
}

int SearchResultsModel::columnWidth(int column)
{
    // Widths in Column order: Formula 98, Rate 50, Plan 60, Opened 40, EarlierRate 72, Chance 64;
    // a column outside 0..ColumnCount-1 gets 0.
    static const int widths[ColumnCount] = {98, 50, 60, 40, 72, 64};
    return column >= 0 && column < ColumnCount ? widths[column] : 0;
}

const engine::search::SearchRow *SearchResultsModel::rowAt(int row) const
{
    if (row < 0 || static_cast<std::size_t>(row) >= m_rows.size())
        return nullptr;
    return &m_rows[static_cast<std::size_t>(row)];
}

void SearchResultsModel::addRows(std::vector<engine::search::SearchRow> rows)
{
    if (rows.empty())
        return;
    // Every new row goes above the existing ones, so the inserted block is always rows 0..n-1; for
    // example, a batch of three occupies rows 0 to 2.
    beginInsertRows(QModelIndex(), 0, static_cast<int>(rows.size()) - 1);
    for (auto &row : rows)
        m_rows.push_front(std::move(row));
    endInsertRows();
}

void SearchResultsModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void SearchResultsModel::sortBy(int column, bool ascending)
{
    // This must be emitted before any row moves so that views can still read the old positions of
    // their persistent indexes.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // order[place] gives the old row index that goes to `place`; the comparison works on the same
    // cell text that data() displays.
    const std::vector<std::size_t> order = engine::search::sortOrder(
        m_rows.size(),
        [this, column](std::size_t i) -> std::string_view { return engine::search::cellText(m_rows[i], column); },
        ascending);
    std::deque<engine::search::SearchRow> sorted;
    std::vector<int> placeOf(m_rows.size());
    for (std::size_t place = 0; place < order.size(); ++place) {
        sorted.push_back(std::move(m_rows[order[place]]));
        // placeOf is the inverse of order: for example, order {2,0,1} gives placeOf {1,2,0}, so
        // old row 0 moves to place 1.
        placeOf[order[place]] = static_cast<int>(place);
    }
    m_rows = std::move(sorted);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    for (const QModelIndex &index : before)
        after.append(this->index(placeOf[static_cast<std::size_t>(index.row())], index.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace ql::ui
