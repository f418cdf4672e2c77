/*
 * A read-only Qt table model over a list of row maps, whose column list is fixed at construction
 * and reordered so that any "actions" columns lead. setRows gives each row a "row_index" cell and
 * then swaps the whole list inside a model reset, so attached views drop and reread every index.
 * Cells are computed on request, from each column's cell function or else the row's field.
 */
#include "grid_table_model.h"

namespace {

const QString kRowIndex = QStringLiteral("row_index");
const QString kActions = QStringLiteral("actions");

} // namespace

QList<GridColumn> orderedGridColumns(const QList<GridColumn> &columns)
{
    QList<GridColumn> ordered;
    // Two passes keep the relative order within each group: columns a, actions, b come out as
    // actions, a, b.
    for (const GridColumn &column : columns)
        if (column.field == kActions)
            ordered << column;
    for (const GridColumn &column : columns)
        if (column.field != kActions)
            ordered << column;
    return ordered;
}

void ensureRowIndexCell(QList<QVariantMap> &rows)
{
    for (QVariantMap &row : rows)
        if (!row.contains(kRowIndex))
            row.insert(kRowIndex, QString());
}

GridTableModel::GridTableModel(const QList<GridColumn> &columns, QObject *parent)
    : QAbstractTableModel(parent), m_columns(orderedGridColumns(columns))
{
}

void GridTableModel::setRows(QList<QVariantMap> rows)
{
    ensureRowIndexCell(rows);
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int GridTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int GridTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant GridTableModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const QVariantMap &row = m_rows[index.row()];
    // RowRole is answered before the column is looked up, so any column of a row yields the same
    // whole map.
    if (role == RowRole)
        return row;
    const GridColumn &column = m_columns[index.column()];
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        if (column.cell)
            return column.cell(row);
        // A row without the field gives an invalid variant, which shows as an empty cell.
        return row.value(column.field);
    }
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(
            (column.type == GridColumn::Type::Number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    return {};
}

QVariant GridTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (section < 0 || section >= m_rows.size())
            return {};
        // Row positions start at 0, so the first row is numbered 1.
        if (role == Qt::DisplayRole)
            return section + 1;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        return {};
    }
    if (section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns[section].title;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}

Qt::ItemFlags GridTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
