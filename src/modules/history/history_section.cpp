#include "history_section.h"
#include "history_card_list.h"
#include "history_icons.h"

#include "core/i18n/i18n.h"
#include "shared/styles/orvix_style.h"
#include "shared/widgets/app_card_shell.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/grid_factory.h"
#include "shared/widgets/icon_button.h"

#include <QHBoxLayout>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr int kIconSize = 24;
constexpr int kButtonBox = 48;

IconButton *sectionButton(AppIcon icon, const QString &name, QWidget *parent)
{
    auto *button = new IconButton(icon, kIconSize, kButtonBox, parent);
    button->setObjectName(name);
    return button;
}

void setTip(IconButton *button, const QString &tip)
{
    button->setToolTip(tip);
    button->setAccessibleName(tip);
}

} // namespace

HistorySection::HistorySection(const QString &title, const QList<GridColumn> &columns,
                               HistoryCardDelegate::Kind kind, QWidget *parent)
    : QWidget(parent), m_grid(new GridFactory(columns)), m_cards(new HistoryCardList)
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
    m_toggle = sectionButton(HistoryIcons::hide, QStringLiteral("toggleSectionButton"), header);
    setTip(m_csv, I18n::t(QStringLiteral("exportCsv")));
    setTip(m_pdf, I18n::t(QStringLiteral("exportPdf")));
    // Both sections have the same buttons: a screen reader tells them apart by the section's title.
    for (IconButton *button : {m_csv, m_pdf, m_toggle})
        button->setAccessibleDescription(title);
    headerRow->addWidget(m_csv);
    headerRow->addWidget(m_pdf);
    headerRow->addWidget(m_toggle);

    auto *body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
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
    m_cards->setBatchSize(200);
    m_cards->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_cards->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_cards->setMouseTracking(true);
    m_cards->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_cards->setSelectionMode(QAbstractItemView::NoSelection);
    m_cards->viewport()->setAutoFillBackground(false);
    m_cards->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_cards->installEventFilter(this);
    bodyLayout->addWidget(m_cards);

    AppCardShellStyle style = AppCardShellStyle::themed();
    style.padding = 20;
    style.spacing = 10;
    auto *shell = new AppCardShell(header, body, style, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(shell);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    connect(m_csv, &IconButton::clicked, this, &HistorySection::exportCsvRequested);
    connect(m_pdf, &IconButton::clicked, this, &HistorySection::exportPdfRequested);
    connect(m_toggle, &IconButton::clicked, this, &HistorySection::toggleRequested);
    connect(m_grid, &GridFactory::deleteRequested, this, &HistorySection::deleteRequested);
    connect(m_cards, &HistoryCardList::cardActivated, this, [this](const QModelIndex &index) {
        emit deleteRequested(index.data(GridTableModel::RowRole).toMap());
    });
    refresh();
}

void HistorySection::setRecords(const QList<QVariantMap> &records)
{
    m_grid->setRows(records);
    fitCardsHeight();
}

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

void HistorySection::refresh()
{
    m_grid->setVisible(m_expanded && m_wide);
    m_cards->setVisible(m_expanded && !m_wide);
    // A hidden list would still lay out every card in the background: it gets the rows only while shown.
    QAbstractItemModel *cardsModel = m_expanded && !m_wide ? m_grid->model() : nullptr;
    if (m_cards->model() != cardsModel)
        m_cards->setModel(cardsModel);
    m_toggle->setGlyph(m_expanded ? HistoryIcons::hide : HistoryIcons::show);
    setTip(m_toggle, I18n::t(m_expanded ? QStringLiteral("hide") : QStringLiteral("show")));
    fitCardsHeight();
}

void HistorySection::fitCardsHeight()
{
    if (m_wide || !m_expanded || !m_cards->model())
        return;
    // The height of the cards, added up only until the cap is reached.
    QStyleOptionViewItem option;
    option.initFrom(m_cards);
    option.widget = m_cards;
    int height = 0;
    const int rows = m_grid->model()->rowCount();
    for (int r = 0; r < rows && height < kMaxCardsHeight; ++r)
        height += m_cards->itemDelegate()->sizeHint(option, m_grid->model()->index(r, 0)).height();
    m_cards->setFixedHeight(std::min(height, kMaxCardsHeight));
}

bool HistorySection::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_cards && event->type() == QEvent::Resize)
        fitCardsHeight();
    return QWidget::eventFilter(watched, event);
}
