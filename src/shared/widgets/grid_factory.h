#pragma once

#include <QWidget>

class GridTableView;
class QAbstractItemDelegate;
class QAbstractItemModel;
class QTableView;

// The history's table: a read-only grid over a table model (the history's models: their header
// gives each column's title and widths, HistoryTableModel::PreferredWidthRole and
// MinimumWidthRole), row numbers in the vertical header (frozen at the start edge), columns scaled
// to fill the width and still resizable by hand,
// no column menus, colours of the theme in force, in a rounded box with a 1 px border. The Delete
// key on a selected row, or a screen reader's delete action on one of its cells, asks for that row
// to be deleted.
class GridFactory : public QWidget
{
    Q_OBJECT
public:
    // Shows `model`, which must outlive the grid.
    explicit GridFactory(QAbstractItemModel *model, QWidget *parent = nullptr);

    // Draws a column's cells with `delegate` (owned by the grid).
    void setDelegateForColumn(int column, QAbstractItemDelegate *delegate);

    QAbstractItemModel *model() const { return m_model; }
    QTableView *view() const;

signals:
    void deleteRequested(const QModelIndex &row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyTheme();
    void scaleColumns();

    QAbstractItemModel *m_model;
    GridTableView *m_view;
    bool m_scaling = false;
};
