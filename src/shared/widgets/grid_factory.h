#pragma once

#include "core/history/grid_table_model.h"

#include <QWidget>

class GridTableView;
class QAbstractItemDelegate;
class QTableView;

// The history's table: a read-only grid over a GridTableModel, row numbers in the vertical
// header (frozen at the start edge), columns scaled to fill the width and still resizable by hand,
// no column menus, colours of the theme in force, in a rounded box with a 1 px border. The Delete
// key on a selected row, or a screen reader's delete action on one of its cells, asks for that row
// to be deleted.
class GridFactory : public QWidget
{
    Q_OBJECT
public:
    GridFactory(const QList<GridColumn> &columns, QWidget *parent = nullptr);

    // Replaces every row.
    void setRows(QList<QVariantMap> rows);
    // Draws a column's cells with `delegate` (owned by the grid).
    void setDelegateForField(const QString &field, QAbstractItemDelegate *delegate);

    GridTableModel *model() const { return m_model; }
    QTableView *view() const;

signals:
    void deleteRequested(const QVariantMap &row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyTheme();
    void scaleColumns();

    GridTableModel *m_model;
    GridTableView *m_view;
    bool m_scaling = false;
};
