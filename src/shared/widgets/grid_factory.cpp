/*
 * Builds a read-only table with single-row selection inside a rounded box with a border. The
 * constructor sets up the GridTableView and both headers, then applies the theme's colours and
 * scales the columns. scaleColumns reads each column's width from the model's header roles and
 * runs again whenever the viewport is resized or columns are inserted. The event filter sits on
 * both the view and its viewport. It handles resizes by rescaling the columns and reshaping the
 * rounded mask, and it turns the Delete key on a selected row into the view's requestDelete, whose
 * signal this widget forwards as deleteRequested. paintEvent draws the box that shows around the
 * view.
 */
#include "grid_factory.h"

#include "core/history/history_table_model.h"
#include "grid_accessible.h"
#include "orvix_decoration.h"
#include "shared/styles/orvix_style.h"
#include "shared/styles/theme.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// kRowNumberWidth is the fixed width of the vertical header; kDefaultColumnWidth is the preferred
// width of any column whose model gives no PreferredWidthRole.
constexpr int kRowNumberWidth = 50;
constexpr int kDefaultColumnWidth = 120;
// A title's room beside its text: the section's padding (8 px a side) and its border.
constexpr int kHeaderPadding = 18;
// Corner radius of the painted box; the view's mask uses kRadius - 1, because the view sits 1 px
// inside the border.
constexpr qreal kRadius = 12;

// Takes the colour by value and returns the copy with its alpha replaced, so the caller's colour
// is unchanged.
QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

GridFactory::GridFactory(QAbstractItemModel *model, QWidget *parent)
    : QWidget(parent), m_model(model), m_view(new GridTableView(this))
{
    setObjectName(QStringLiteral("gridFactory"));
    auto *layout = new QVBoxLayout(this);
    // Inside the border, so the rounded box is not covered.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_view);

    m_view->setModel(m_model);
    // Owners connect to the widget rather than to the inner view.
    connect(m_view, &GridTableView::deleteRequested, this, &GridFactory::deleteRequested);
    // Columns that come later (none with the history's models, which have theirs from the start).
    connect(m_model, &QAbstractItemModel::columnsInserted, this, &GridFactory::scaleColumns);
    m_view->setFrameShape(QFrame::NoFrame);
    // Read-only; together with SelectRows and SingleSelection, at most one whole row is selected,
    // which is the row that the Delete key in eventFilter acts on.
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setAlternatingRowColors(true);
    m_view->setShowGrid(true);
    m_view->setWordWrap(false);
    m_view->setSortingEnabled(false);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

    QHeaderView *header = m_view->horizontalHeader();
    header->setContextMenuPolicy(Qt::NoContextMenu);
    header->setSectionsMovable(false);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    // A column resized by hand cannot go below 40 px; scaleColumns keeps its own, possibly larger,
    // minimums.
    header->setMinimumSectionSize(40);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont title = OrvixStyle::subtitle1();
    title.setWeight(QFont::DemiBold);
    header->setFont(title);

    QHeaderView *numbers = m_view->verticalHeader();
    numbers->setContextMenuPolicy(Qt::NoContextMenu);
    // Fixed sections at a fixed width keep the row-number column the same width whatever the
    // numbers are.
    numbers->setSectionResizeMode(QHeaderView::Fixed);
    numbers->setFixedWidth(kRowNumberWidth);
    numbers->setDefaultAlignment(Qt::AlignCenter);
    numbers->setSectionsClickable(false);
    numbers->setHighlightSections(false);
    QFont number = OrvixStyle::subtitle1();
    number.setBold(true);
    numbers->setFont(number);

    m_view->setFont(OrvixStyle::text());
    // The viewport's resizes drive column scaling, since its width is the room that scaleColumns
    // shares out; the view itself gets the mask and the Delete key.
    m_view->viewport()->installEventFilter(this);
    m_view->installEventFilter(this);
    applyTheme();
    // If the viewport has no width yet, scaleColumns returns at once, and the first resize of the
    // viewport does the scaling.
    scaleColumns();
}

QTableView *GridFactory::view() const
{
    return m_view;
}

void GridFactory::setDelegateForColumn(int column, QAbstractItemDelegate *delegate)
{
    // Parenting the delegate to this widget ties its lifetime to the grid, because the view does
    // not take ownership of it.
    delegate->setParent(this);
    m_view->setItemDelegateForColumn(column, delegate);
}

void GridFactory::applyTheme()
{
    const ColorScheme &scheme = Theme::current();
    // Falls back to onBackground when the scheme has no outlineVariant; paintEvent uses the same
    // fallback so the border and the grid lines match.
    const QColor outline = scheme.outlineVariant.isValid() ? scheme.outlineVariant : scheme.onBackground;
    QPalette palette = m_view->palette();
    palette.setColor(QPalette::Base, scheme.surface);
    palette.setColor(QPalette::Window, scheme.surface);
    palette.setColor(
        QPalette::AlternateBase,
        withAlpha(scheme.surfaceContainerHigh.isValid() ? scheme.surfaceContainerHigh : scheme.surface, 0.3));
    palette.setColor(QPalette::Highlight, withAlpha(scheme.primary, 0.1));
    palette.setColor(QPalette::HighlightedText, scheme.onSurface);
    palette.setColor(QPalette::Text, scheme.onSurface);
    palette.setColor(QPalette::WindowText, scheme.onSurface);
    palette.setColor(QPalette::ButtonText, scheme.onSurface);
    palette.setColor(QPalette::Button, scheme.surface);
    palette.setColor(QPalette::Mid, outline);
    m_view->setPalette(palette);
    m_view->setStyleSheet(
        QStringLiteral("QTableView { gridline-color: %1; background: %2; }"
                       "QHeaderView::section { background: %2; color: %3; border: none;"
                       " border-right: 1px solid %1; border-bottom: 1px solid %1; padding: 6px 8px; }"
                       "QHeaderView::section:vertical { color: %4; padding: 0px; }"
                       "QTableCornerButton::section { background: %2; border: none;"
                       " border-right: 1px solid %1; border-bottom: 1px solid %1; }")
            .arg(outline.name(), scheme.surface.name(), scheme.onSurface.name(),
                 withAlpha(scheme.onSurface, 0.5).name(QColor::HexArgb)));
}

void GridFactory::scaleColumns()
{
    // Each column's own width (or the default), scaled together to the width there is. No column
    // goes below its minimum, nor below its title: such a column keeps that width and the others share
    // what is left. When even the minimums do not fit, the grid scrolls sideways.
    const int columns = m_model->columnCount();
    const int available = m_view->viewport()->width();
    // m_scaling stops reentry: setting widths can show or hide the horizontal scroll bar, which
    // resizes the viewport, whose event filter calls back here.
    if (columns == 0 || available <= 0 || m_scaling)
        return;
    m_scaling = true;
    // Reads a width role from the model's horizontal header, or uses `otherwise` when the model
    // gives none for that column.
    const auto widthOf = [this](int column, int role, int otherwise) {
        const QVariant width = m_model->headerData(column, Qt::Horizontal, role);
        return width.isValid() ? width.toInt() : otherwise;
    };
    const QHeaderView *header = m_view->horizontalHeader();
    QList<int> preferred, minimum;
    for (int c = 0; c < columns; ++c) {
        preferred << widthOf(c, HistoryTableModel::PreferredWidthRole, kDefaultColumnWidth);
        const QString title = m_model->headerData(c, Qt::Horizontal).toString();
        // A column's floor is the larger of the model's minimum and its title's width plus
        // padding.
        minimum << std::max(widthOf(c, HistoryTableModel::MinimumWidthRole, 0),
                            header->fontMetrics().horizontalAdvance(title) + kHeaderPadding);
    }
    QList<bool> atMinimum(columns, false);
    qreal factor = 1;
    // Each pass fixes at least one more column at its minimum or ends, so there are at most
    // `columns` passes. Example: available 300, preferred 200/100/100, minimums 160/40/40; the
    // factor 0.75 gives column 0 only 150, so it is fixed at 160; the next pass shares 140 over
    // 200 (factor 0.7), giving 70 and 70, both above 40.
    for (bool changed = true; changed;) {
        changed = false;
        int shared = available, total = 0;
        for (int c = 0; c < columns; ++c) {
            if (atMinimum[c])
                shared -= minimum[c];
            else
                total += preferred[c];
        }
        // Every column sits at its minimum: nothing is left to scale, and the widths below are all
        // minimums.
        if (total == 0)
            break;
        // When the minimums already exceed the room, shared is negative; clamping it to 0 makes
        // the factor 0, so each remaining column with a positive minimum is fixed at its minimum
        // next pass.
        factor = qreal(std::max(shared, 0)) / total;
        for (int c = 0; c < columns; ++c) {
            if (!atMinimum[c] && preferred[c] * factor < minimum[c]) {
                atMinimum[c] = true;
                changed = true;
            }
        }
    }
    // Stays -1 when every column is at its minimum; then no column takes the remainder, and the
    // sum may exceed the viewport so the grid scrolls.
    int lastScaled = -1;
    for (int c = 0; c < columns; ++c) {
        if (!atMinimum[c])
            lastScaled = c;
    }
    int used = 0;
    for (int c = 0; c < columns; ++c) {
        if (c != lastScaled)
            used += atMinimum[c] ? minimum[c] : int(preferred[c] * factor);
    }
    for (int c = 0; c < columns; ++c) {
        // The last scaled column takes what rounding left over.
        const int width = atMinimum[c]      ? minimum[c]
                          : c == lastScaled ? std::max(minimum[c], available - used)
                                            : int(preferred[c] * factor);
        m_view->setColumnWidth(c, width);
    }
    m_scaling = false;
}

bool GridFactory::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::Resize)
        scaleColumns();
    if (watched == m_view && event->type() == QEvent::Resize) {
        // Clipped to the rounded box.
        QPainterPath shape;
        // The mask clips the view's square corners so they do not paint over the rounded border
        // drawn by paintEvent.
        shape.addRoundedRect(QRectF(m_view->rect()), kRadius - 1, kRadius - 1);
        m_view->setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QModelIndex current = m_view->currentIndex();
        // Consumed only when the current row is also selected; otherwise the key goes on to the
        // view as usual.
        if (key->key() == Qt::Key_Delete && current.isValid() &&
            m_view->selectionModel()->isRowSelected(current.row(), {})) {
            m_view->requestDelete(current);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void GridFactory::paintEvent(QPaintEvent *)
{
    const ColorScheme &scheme = Theme::current();
    const QColor outline = scheme.outlineVariant.isValid() ? scheme.outlineVariant : scheme.onBackground;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1 px border on whole pixels, so the antialiased stroke stays
    // sharp; the colours are read from Theme::current on every paint.
    BoxDecoration{scheme.surface, outline, 1, kRadius}.paint(painter,
                                                             QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}
