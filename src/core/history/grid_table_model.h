#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

// One column of a history grid: the field it shows, its title, whether it holds text or numbers,
// its width (absent = share what is left) and the cell of a row (absent = the row's field).
struct GridColumn
{
    enum class Type { Text, Number };

    QString field;
    QString title;
    Type type = Type::Text;
    std::optional<int> width;
    std::optional<int> minWidth;
    std::function<QVariant(const QVariantMap &row)> cell;
};

// The columns in the order the grid shows them: an "actions" column right after the row numbers,
// then the others in the caller's order.
QList<GridColumn> orderedGridColumns(const QList<GridColumn> &columns);

// Gives every row without a "row_index" cell an empty one; rows that have one keep it.
void ensureRowIndexCell(QList<QVariantMap> &rows);

// A read-only table over rows of our own: one column per GridColumn, cells computed when shown
// (a history of 100,000 scans costs nothing until scrolled to), and the row's position + 1 as the
// vertical header's number. Role RowRole gives a row's whole map.
class GridTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int RowRole = Qt::UserRole + 1;

    explicit GridTableModel(const QList<GridColumn> &columns, QObject *parent = nullptr);

    // Replaces every row.
    void setRows(QList<QVariantMap> rows);
    const QList<QVariantMap> &rows() const { return m_rows; }
    const QList<GridColumn> &columns() const { return m_columns; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QList<GridColumn> m_columns;
    QList<QVariantMap> m_rows;
};
