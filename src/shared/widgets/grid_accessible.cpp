/*
 * Gives GridTableView a table model for screen readers. A factory installed on the first view's
 * construction creates an AccessibleGrid, which exposes the model as (rows + 1) × (columns + 1)
 * children numbered row by row. Child 0 is the corner, the rest of the first row are column
 * headers, the first column holds row headers and the remaining children are cells. Children are
 * AccessibleGridCell objects made lazily in child() and registered with QAccessible. Their ids are
 * cached in m_children, and all are dropped on any model change. Data cells offer a selection
 * toggle and a delete action; delete reaches the view's deleteRequested signal through
 * requestDelete on a later event-loop pass.
 */
#include "grid_accessible.h"

#include "core/i18n/i18n.h"

#include <QAccessible>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QWindow>

GridTableView::GridTableView(QWidget *parent) : QTableView(parent)
{
    static const bool accessible = [] {
        QAccessible::installFactory(accessibleGrid);
        return true;
    }();
    Q_UNUSED(accessible);
}

void GridTableView::requestDelete(const QModelIndex &index)
{
    // Only indexes of the view's current model are forwarded, so an index queued before the model
    // was swapped is dropped.
    if (index.isValid() && index.model() == model())
        emit deleteRequested(index);
}

// ---- the table ----

AccessibleGrid::AccessibleGrid(GridTableView *view) : QAccessibleWidget(view, QAccessible::Table) {}

// Registered children are deleted with the grid so none outlive it.
AccessibleGrid::~AccessibleGrid()
{
    forgetChildren();
}

GridTableView *AccessibleGrid::view() const
{
    return static_cast<GridTableView *>(widget());
}

void *AccessibleGrid::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

int AccessibleGrid::columnCount() const
{
    const QAbstractItemModel *model = view()->model();
    return model ? model->columnCount() : 0;
}

int AccessibleGrid::rowCount() const
{
    const QAbstractItemModel *model = view()->model();
    return model ? model->rowCount() : 0;
}

int AccessibleGrid::childIndex(int row, int column) const
{
    // Row and column are each shifted by one for the header row and header column. With 3 columns
    // the width is 4: cell (0, 0) is child 5 and cell (1, 2) is child 11.
    return (row + 1) * (columnCount() + 1) + column + 1;
}

int AccessibleGrid::childCount() const
{
    // No model means no children at all, not even the corner.
    return view()->model() ? (rowCount() + 1) * (columnCount() + 1) : 0;
}

QAccessibleInterface *AccessibleGrid::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    // A cached id is reused only while its interface still exists and reports valid; otherwise a
    // fresh cell replaces it.
    if (const auto found = m_children.constFind(index); found != m_children.cend())
        if (QAccessibleInterface *known = QAccessible::accessibleInterface(*found); known && known->isValid())
            return known;
    const int width = columnCount() + 1;
    // The inverse of childIndex. With width 4, child 11 gives row 11 / 4 - 1 = 1 and column 11 % 4
    // - 1 = 2. Child 0 gives -1, -1 (the corner), and child 2 gives row -1, column 1 (a column
    // header).
    const int row = index / width - 1;
    const int column = index % width - 1;
    using Kind = AccessibleGridCell::Kind;
    const Kind kind = row < 0 ? (column < 0 ? Kind::Corner : Kind::ColumnHeader)
                              : (column < 0 ? Kind::RowHeader : Kind::Cell);
    auto *cell = new AccessibleGridCell(view(), kind, row, column);
    // The old registration is deleted before its slot is overwritten, so its id is not left
    // behind.
    if (const auto stale = m_children.constFind(index); stale != m_children.cend())
        QAccessible::deleteAccessibleInterface(*stale);
    // Registration gives the cell an id, which is what m_children keeps.
    m_children.insert(index, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

// Scans the cache linearly; a cached interface that is no longer valid answers -1, as if unknown.
int AccessibleGrid::indexOfChild(const QAccessibleInterface *child) const
{
    for (auto it = m_children.cbegin(); it != m_children.cend(); ++it)
        if (QAccessible::accessibleInterface(it.value()) == child)
            return child->isValid() ? it.key() : -1;
    return -1;
}

QAccessibleInterface *AccessibleGrid::childAt(int x, int y) const
{
    // x and y are global screen coordinates, mapped into the viewport before hit-testing.
    const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
    return index.isValid() ? cellAt(index.row(), index.column()) : nullptr;
}

QAccessibleInterface *AccessibleGrid::focusChild() const
{
    const QModelIndex current = view()->currentIndex();
    // A focused cell is reported only while the view itself has focus.
    return view()->hasFocus() && current.isValid() ? cellAt(current.row(), current.column()) : nullptr;
}

QAccessibleInterface *AccessibleGrid::cellAt(int row, int column) const
{
    // Only data cells are reachable here; headers and the corner fall outside these ranges.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return nullptr;
    return child(childIndex(row, column));
}

int AccessibleGrid::selectedCellCount() const
{
    // selectedIndexes counts cells, not rows: one selected row of 4 columns counts 4.
    return view()->selectionModel() ? int(view()->selectionModel()->selectedIndexes().size()) : 0;
}

QList<QAccessibleInterface *> AccessibleGrid::selectedCells() const
{
    QList<QAccessibleInterface *> cells;
    if (view()->selectionModel())
        for (const QModelIndex &index : view()->selectionModel()->selectedIndexes())
            cells << cellAt(index.row(), index.column());
    return cells;
}

QString AccessibleGrid::columnDescription(int column) const
{
    const QAbstractItemModel *model = view()->model();
    return model ? model->headerData(column, Qt::Horizontal).toString() : QString();
}

QString AccessibleGrid::rowDescription(int row) const
{
    const QAbstractItemModel *model = view()->model();
    return model ? model->headerData(row, Qt::Vertical).toString() : QString();
}

int AccessibleGrid::selectedRowCount() const
{
    return int(selectedRows().size());
}

QList<int> AccessibleGrid::selectedRows() const
{
    QList<int> rows;
    // selectedRows lists only rows whose cells in every column are selected.
    if (view()->selectionModel())
        for (const QModelIndex &index : view()->selectionModel()->selectedRows())
            rows << index.row();
    return rows;
}

bool AccessibleGrid::isRowSelected(int row) const
{
    // An empty parent index: the model is treated as flat.
    return view()->selectionModel() && view()->selectionModel()->isRowSelected(row, {});
}

bool AccessibleGrid::selectRow(int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    // Goes through the view, so the view's selection mode and behaviour apply.
    view()->selectRow(row);
    return true;
}

bool AccessibleGrid::unselectRow(int row)
{
    if (row < 0 || row >= rowCount() || !view()->selectionModel())
        return false;
    // Deselecting column 0 with the Rows flag clears the whole row.
    view()->selectionModel()->select(view()->model()->index(row, 0),
                                     QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    return true;
}

void AccessibleGrid::modelChange(QAccessibleTableModelChangeEvent *)
{
    // Rows come and go as a whole history is replaced: every child is made anew when next asked for.
    forgetChildren();
}

// Called from const code, so the cache it clears is mutable state.
void AccessibleGrid::forgetChildren() const
{
    for (const QAccessible::Id id : std::as_const(m_children))
        QAccessible::deleteAccessibleInterface(id);
    m_children.clear();
}

// ---- one cell ----

QString AccessibleGridCell::deleteAction()
{
    return QStringLiteral("delete");
}

// Only data cells hold a model index; headers and the corner keep plain numbers, with -1 on their
// header side.
AccessibleGridCell::AccessibleGridCell(GridTableView *view, Kind kind, int row, int column)
    : m_view(view), m_kind(kind), m_row(row), m_column(column)
{
    if (kind == Kind::Cell)
        m_index = view->model()->index(row, column);
}

AccessibleGrid *AccessibleGridCell::grid() const
{
    // The view's interface is looked up again on each call and cast to AccessibleGrid, the type
    // the installed factory makes for it.
    return m_view ? static_cast<AccessibleGrid *>(QAccessible::queryAccessibleInterface(m_view.data()))
                  : nullptr;
}

bool AccessibleGridCell::isValid() const
{
    // Valid only while the view and a model exist. A data cell's index must belong to the current
    // model; headers are checked against the current counts.
    if (!m_view || !m_view->model())
        return false;
    switch (m_kind) {
    case Kind::Cell:
        return m_index.isValid() && m_index.model() == m_view->model();
    case Kind::ColumnHeader:
        return m_column < m_view->model()->columnCount();
    case Kind::RowHeader:
        return m_row < m_view->model()->rowCount();
    case Kind::Corner:
        return true;
    }
    return false;
}

QWindow *AccessibleGridCell::window() const
{
    // The window is the native handle of the view's top-level widget.
    return m_view ? m_view->window()->windowHandle() : nullptr;
}

QAccessibleInterface *AccessibleGridCell::parent() const
{
    return grid();
}

QString AccessibleGridCell::text(QAccessible::Text t) const
{
    // Only the name is answered; every other text is empty, and the corner has no name.
    if (t != QAccessible::Name || !isValid())
        return {};
    switch (m_kind) {
    case Kind::Cell:
        // Data cells read AccessibleTextRole, so a model that leaves it empty gives nameless
        // cells.
        return m_index.data(Qt::AccessibleTextRole).toString();
    case Kind::ColumnHeader:
        return m_view->model()->headerData(m_column, Qt::Horizontal).toString();
    case Kind::RowHeader:
        return m_view->model()->headerData(m_row, Qt::Vertical).toString();
    case Kind::Corner:
        break;
    }
    return {};
}

QRect AccessibleGridCell::rect() const
{
    if (!isValid())
        return {};
    const QHeaderView *columns = m_view->horizontalHeader();
    const QHeaderView *rows = m_view->verticalHeader();
    switch (m_kind) {
    case Kind::Cell: {
        const QRect inViewport = m_view->visualRect(m_index);
        // visualRect is in viewport coordinates; it is mapped to global screen coordinates, like
        // every rectangle returned here.
        return {m_view->viewport()->mapToGlobal(inViewport.topLeft()), inViewport.size()};
    }
    case Kind::ColumnHeader:
        // Header sections are placed by their position in the header's viewport, so scrolled
        // sections report where they are drawn.
        return {columns->mapToGlobal(QPoint(columns->sectionViewportPosition(m_column), 0)),
                QSize(columns->sectionSize(m_column), columns->height())};
    case Kind::RowHeader:
        return {rows->mapToGlobal(QPoint(0, rows->sectionViewportPosition(m_row))),
                QSize(rows->width(), rows->sectionSize(m_row))};
    case Kind::Corner:
        // The corner sits inside the view's frame, where the row header's width meets the column
        // header's height.
        return {m_view->mapToGlobal(QPoint(m_view->frameWidth(), m_view->frameWidth())),
                QSize(rows->width(), columns->height())};
    }
    return {};
}

QAccessible::Role AccessibleGridCell::role() const
{
    switch (m_kind) {
    case Kind::Cell:
        return QAccessible::Cell;
    case Kind::ColumnHeader:
        return QAccessible::ColumnHeader;
    case Kind::RowHeader:
        return QAccessible::RowHeader;
    case Kind::Corner:
        break;
    }
    // The corner and any kind not listed read as a plain pane.
    return QAccessible::Pane;
}

QAccessible::State AccessibleGridCell::state() const
{
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    state.invisible = !m_view->isVisible();
    // Headers and the corner stop here with visibility only; selection and focus state belong to
    // data cells.
    if (m_kind != Kind::Cell)
        return state;
    state.selectable = true;
    state.focusable = true;
    state.selected = isSelected();
    state.focused = m_view->hasFocus() && m_view->currentIndex() == QModelIndex(m_index);
    // Offscreen when the cell's rectangle misses the viewport, as when it is scrolled out of view.
    state.offscreen = !m_view->viewport()->rect().intersects(m_view->visualRect(m_index));
    return state;
}

void *AccessibleGridCell::interface_cast(QAccessible::InterfaceType type)
{
    // Headers and the corner expose no table-cell or action interface.
    if (m_kind != Kind::Cell)
        return nullptr;
    if (type == QAccessible::TableCellInterface)
        return static_cast<QAccessibleTableCellInterface *>(this);
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface *>(this);
    return nullptr;
}

bool AccessibleGridCell::isSelected() const
{
    return isValid() && m_view->selectionModel() && m_view->selectionModel()->isSelected(m_index);
}

QList<QAccessibleInterface *> AccessibleGridCell::columnHeaderCells() const
{
    AccessibleGrid *table = grid();
    if (!table || !isValid())
        return {};
    // A column header sits in the first row at column + 1: column 2's header is child 3.
    return {table->child(m_index.column() + 1)};
}

QList<QAccessibleInterface *> AccessibleGridCell::rowHeaderCells() const
{
    AccessibleGrid *table = grid();
    if (!table || !isValid())
        return {};
    // A row header is the first child of its row: with 3 columns, row 1's header is child (1 + 1)
    // × 4 = 8.
    return {table->child((m_index.row() + 1) * (table->columnCount() + 1))};
}

int AccessibleGridCell::columnIndex() const
{
    // For headers the stored number is returned, which is -1 on the header side.
    return m_kind == Kind::Cell ? m_index.column() : m_column;
}

int AccessibleGridCell::rowIndex() const
{
    return m_kind == Kind::Cell ? m_index.row() : m_row;
}

QStringList AccessibleGridCell::actionNames() const
{
    // toggleAction is the standard action name from QAccessibleActionInterface; the delete
    // action's name is defined above.
    return {toggleAction(), deleteAction()};
}

QString AccessibleGridCell::localizedActionName(const QString &name) const
{
    // The delete action's name and description are both the translated delete-record title; other
    // names fall back to Qt's texts.
    if (name == deleteAction())
        return I18n::t(QStringLiteral("deleteRecordTitle"));
    return QAccessibleActionInterface::localizedActionName(name);
}

QString AccessibleGridCell::localizedActionDescription(const QString &name) const
{
    // As the narrow layout's cards: the action asks whether to delete the row's record.
    if (name == deleteAction())
        return I18n::t(QStringLiteral("deleteRecordTitle"));
    return QAccessibleActionInterface::localizedActionDescription(name);
}

void AccessibleGridCell::doAction(const QString &name)
{
    if (!isValid())
        return;
    // Both actions apply to the cell's whole row.
    if (name == toggleAction()) {
        if (isSelected())
            grid()->unselectRow(m_index.row());
        else
            grid()->selectRow(m_index.row());
    } else if (name == deleteAction()) {
        // After the reply to the screen reader: the confirmation waits for the person.
        QMetaObject::invokeMethod(
            m_view.data(),
            [view = m_view, index = m_index] {
                // The view is captured as a guarded pointer and checked again, since it may be
                // destroyed before the queued call runs.
                if (view)
                    view->requestDelete(index);
            },
            Qt::QueuedConnection);
    }
}

QStringList AccessibleGridCell::keyBindingsForAction(const QString &name) const
{
    // Delete advertises the Delete key in the platform's own wording; toggle advertises no key.
    if (name == deleteAction())
        return {QKeySequence(Qt::Key_Delete).toString(QKeySequence::NativeText)};
    return {};
}

QAccessibleInterface *accessibleGrid(const QString &, QObject *object)
{
    // Only GridTableView gets this interface; any other object gets null.
    if (auto *view = qobject_cast<GridTableView *>(object))
        return new AccessibleGrid(view);
    return nullptr;
}
