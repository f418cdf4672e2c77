/*
 * Builds one section card: a header row with an elided title and four icon buttons, and a body
 * holding a hidden export progress row, a fixed-height grid and a card list, all wrapped in an
 * AppCardShell. Button clicks and the progress row's cancel are forwarded as this widget's own
 * signals, and a delete request from the grid or a card becomes `deleteRequested` with the
 * record's id. `refresh` decides from `m_wide` and `m_expanded` whether the grid, the cards or
 * neither show. `fitCardsHeight` keeps the card list as tall as its rows up to `kMaxCardsHeight`,
 * re-run when rows change or the list is resized.
 */
#include "history_section.h"
#include "history_card_list.h"
#include "history_icons.h"

#include "core/history/history_table_model.h"
#include "core/i18n/i18n.h"
#include "shared/styles/orvix_style.h"
#include "shared/widgets/app_card_shell.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/grid_factory.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/task_progress_row.h"

#include <QLocale>

#include <QHBoxLayout>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr int kIconSize = 24;
constexpr int kButtonBox = 48;

// Every header button gets the same icon and box sizes; the object name is the only thing that
// tells them apart apart from the icon.
IconButton *sectionButton(AppIcon icon, const QString &name, QWidget *parent)
{
    auto *button = new IconButton(icon, kIconSize, kButtonBox, parent);
    button->setObjectName(name);
    return button;
}

// An icon-only button has no text, so the accessible name takes the same words as the tooltip.
void setTip(IconButton *button, const QString &tip)
{
    button->setToolTip(tip);
    button->setAccessibleName(tip);
}

} // namespace

// `m_grid` gets the model here, while `m_cards` gets it only through `refresh`; both are made
// without a parent and are reparented when added to `bodyLayout`.
HistorySection::HistorySection(const QString &title, HistoryTableModel *model, HistoryCardDelegate::Kind kind,
                               QWidget *parent)
    : QWidget(parent), m_model(model), m_grid(new GridFactory(model)), m_cards(new HistoryCardList)
{
    auto *header = new QWidget;
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    auto *titleLabel = new ElidedLabel(title, 1, header);
    titleLabel->setObjectName(QStringLiteral("sectionTitle"));
    titleLabel->setFont(OrvixStyle::h3());
    headerRow->addWidget(titleLabel, 1, Qt::AlignVCenter);
    m_csv = sectionButton(HistoryIcons::csv, QStringLiteral("exportCsvButton"), header);
    m_pdf = sectionButton(HistoryIcons::pdf, QStringLiteral("exportPdfButton"), header);
    m_json = sectionButton(HistoryIcons::json, QStringLiteral("exportJsonButton"), header);
    // Starts with the hide glyph and no tip; `refresh` at the end of the constructor sets both
    // from `m_expanded`.
    m_toggle = sectionButton(HistoryIcons::hide, QStringLiteral("toggleSectionButton"), header);
    setTip(m_csv, I18n::t(QStringLiteral("exportCsv")));
    setTip(m_pdf, I18n::t(QStringLiteral("exportPdf")));
    setTip(m_json, I18n::t(QStringLiteral("exportJson")));
    // Both sections have the same buttons: a screen reader tells them apart by the section's title.
    for (IconButton *button : {m_csv, m_pdf, m_json, m_toggle})
        button->setAccessibleDescription(title);
    headerRow->addWidget(m_csv);
    headerRow->addWidget(m_pdf);
    headerRow->addWidget(m_json);
    headerRow->addWidget(m_toggle);

    auto *body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    // Stays hidden until `showExportStarted`; the name is set per export, so it starts empty.
    m_progress = new TaskProgressRow(QString(), true, body);
    m_progress->setObjectName(QStringLiteral("exportProgress"));
    m_progress->hide();
    bodyLayout->addWidget(m_progress);
    // The grid keeps 400 px whatever the row count, unlike the cards, whose height
    // `fitCardsHeight` sets.
    m_grid->setFixedHeight(kGridHeight);
    m_grid->view()->setAccessibleName(title);
    bodyLayout->addWidget(m_grid);

    m_cards->setObjectName(QStringLiteral("historyCards"));
    m_cards->setAccessibleName(title);
    m_cards->setItemDelegate(new HistoryCardDelegate(kind, m_cards));
    m_cards->setFrameShape(QFrame::NoFrame);
    m_cards->setResizeMode(QListView::Adjust);
    m_cards->setUniformItemSizes(false);
    // Lays the cards out a batch at a time, so a long history opens at once.
    m_cards->setLayoutMode(QListView::Batched);
    // Each batch lays out 200 cards before control returns to the event loop.
    m_cards->setBatchSize(200);
    m_cards->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_cards->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_cards->setMouseTracking(true);
    m_cards->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_cards->setSelectionMode(QAbstractItemView::NoSelection);
    // With no filled viewport and a transparent list background, the card shell's own background
    // shows behind the cards.
    m_cards->viewport()->setAutoFillBackground(false);
    m_cards->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // The list's own resizes reach `eventFilter`, which refits its height.
    m_cards->installEventFilter(this);
    bodyLayout->addWidget(m_cards);

    AppCardShellStyle style = AppCardShellStyle::themed();
    style.padding = 20;
    style.spacing = 10;
    auto *shell = new AppCardShell(header, body, style, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(shell);
    // `Maximum` vertically: the section never grows taller than its size hint, so a collapsed
    // section shrinks to its header.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    connect(m_csv, &IconButton::clicked, this, &HistorySection::exportCsvRequested);
    connect(m_pdf, &IconButton::clicked, this, &HistorySection::exportPdfRequested);
    connect(m_json, &IconButton::clicked, this, &HistorySection::exportJsonRequested);
    connect(m_toggle, &IconButton::clicked, this, &HistorySection::toggleRequested);
    connect(m_progress, &TaskProgressRow::cancelRequested, this, &HistorySection::cancelExportRequested);
    // Both the grid and the cards go through `askToDelete`, so the owner only ever receives a
    // record id.
    connect(m_grid, &GridFactory::deleteRequested, this, &HistorySection::askToDelete);
    connect(m_cards, &HistoryCardList::cardActivated, this, &HistorySection::askToDelete);
    // The cards' height follows the rows (a page read, a record added or deleted).
    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model, signal, this, &HistorySection::fitCardsHeight);
    // A reset can change every row at once, so it refits like an insert or removal.
    connect(model, &QAbstractItemModel::modelReset, this, &HistorySection::fitCardsHeight);
    // Applies the initial `m_wide` and `m_expanded` (both true): the grid shows, and the cards
    // stay hidden with no model.
    refresh();
}

// An index whose `IdRole` data is invalid, such as an invalid index, emits nothing.
void HistorySection::askToDelete(const QModelIndex &index)
{
    const QVariant id = index.data(HistoryTableModel::IdRole);
    if (id.isValid())
        emit deleteRequested(id.toLongLong());
}

// Only the three export buttons are disabled; the show / hide toggle stays usable during an
// export. The name is kept in the progress row so `showExportProgress` can put it in front of the
// counts.
void HistorySection::showExportStarted(const QString &name)
{
    for (IconButton *button : {m_csv, m_pdf, m_json})
        button->setEnabled(false);
    m_progress->setName(name);
    m_progress->setProgress(-1, name);
    m_progress->show();
}

// The fraction is done / total, e.g. 250 of 1000 gives 0.25; a total of 0 or less shows as
// complete (1.0) instead of dividing by zero. The counts are formatted with the default locale.
void HistorySection::showExportProgress(qint64 done, qint64 total)
{
    const QLocale locale;
    m_progress->setProgress(
        total > 0 ? double(done) / double(total) : 1.0,
        m_progress->name() + QStringLiteral(" · ") +
            I18n::t(QStringLiteral("exportProgress"), {{QStringLiteral("done"), locale.toString(done)},
                                                       {QStringLiteral("total"), locale.toString(total)}}));
}

// Undoes `showExportStarted`: hides the row and enables the three export buttons again.
void HistorySection::showExportEnded()
{
    m_progress->hide();
    for (IconButton *button : {m_csv, m_pdf, m_json})
        button->setEnabled(true);
}

// A call with the current value does nothing, while `setExpanded` always refreshes.
void HistorySection::setWide(bool wide)
{
    if (wide == m_wide)
        return;
    m_wide = wide;
    refresh();
}

void HistorySection::setExpanded(bool expanded)
{
    m_expanded = expanded;
    refresh();
}

// Collapsed shows neither view; expanded shows the grid when wide and the cards when narrow.
void HistorySection::refresh()
{
    m_grid->setVisible(m_expanded && m_wide);
    m_cards->setVisible(m_expanded && !m_wide);
    // A hidden list would still lay out every card in the background: it gets the rows only while shown.
    QAbstractItemModel *cardsModel = m_expanded && !m_wide ? m_model : nullptr;
    // `setModel` runs only when the model actually changes, so a refresh with the same state does
    // not reset the list.
    if (m_cards->model() != cardsModel)
        m_cards->setModel(cardsModel);
    m_toggle->setGlyph(m_expanded ? HistoryIcons::hide : HistoryIcons::show);
    setTip(m_toggle, I18n::t(m_expanded ? QStringLiteral("hide") : QStringLiteral("show")));
    fitCardsHeight();
}

// Returns early whenever the cards are hidden or have no model, since only the visible list is
// sized.
void HistorySection::fitCardsHeight()
{
    if (m_wide || !m_expanded || !m_cards->model())
        return;
    // The height of the cards, added up only until the cap is reached.
    QStyleOptionViewItem option;
    // The option takes the list's font, palette and state, so the delegate's size hints match what
    // it paints.
    option.initFrom(m_cards);
    option.widget = m_cards;
    int height = 0;
    const int rows = m_model->rowCount();
    // `rowCount` counts only the rows the model holds now. Example: with 120 px cards the sum runs
    // 120, 240 … 600, 720 and stops after six rows, setting 640; three rows give 360, and none
    // give 0.
    for (int r = 0; r < rows && height < kMaxCardsHeight; ++r)
        height += m_cards->itemDelegate()->sizeHint(option, m_model->index(r, 0)).height();
    m_cards->setFixedHeight(std::min(height, kMaxCardsHeight));
}

bool HistorySection::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_cards && event->type() == QEvent::Resize)
        fitCardsHeight();
    // The event is only observed, never consumed, so the list still handles its own resize.
    return QWidget::eventFilter(watched, event);
}
