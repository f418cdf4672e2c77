/*
 * Shows the collected network details. A controller starts loading at construction and signals
 * changed; refresh() then switches a stacked layout between a busy indicator and a scrolling grid
 * of cards. relayout() picks the grid's column count from the width the tips panel leaves, and
 * rebuilds the grid only when that count changes. The tips button toggles the side panel on a wide
 * page or opens a dialog on a narrow one. When the controller's error needs the location service,
 * a message bar is shown, held back until the page is visible.
 */
#include "more_information_page.h"

#include "card_information.h"
#include "controllers/more_information_controller.h"
#include "core/content/page_texts.h"
#include "core/i18n/i18n.h"
#include "core/layout/column_layout.h"
#include "core/network_info/network_facts.h"
#include "core/network_info/network_info_data_source_impl.h"
#include "core/platform/launch_url.h"
#include "core/platform/location_settings.h"
#include "message_bar.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/tips_panel.h"
#include "shared/widgets/vertical_scroll_area.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// Maps each fact to its card icon. The trailing return covers any value outside the listed cases.
AppIcon iconOf(NetworkFact fact)
{
    switch (fact) {
    case NetworkFact::Name:
        return AppIcon::Wifi;
    case NetworkFact::IpAddress:
        return AppIcon::Computer;
    case NetworkFact::Router:
        return AppIcon::Router;
    case NetworkFact::Bssid:
        return AppIcon::Memory;
    case NetworkFact::Broadcast:
        return AppIcon::WifiTethering;
    case NetworkFact::Ipv6:
        return AppIcon::Looks6;
    case NetworkFact::SubnetMask:
        return AppIcon::Input;
    }
    return AppIcon::InfoOutline;
}

constexpr int kGridSpacing = 8;

} // namespace

MoreInformationPage::MoreInformationPage(std::shared_ptr<NetworkInfoDataSource> source,
                                         std::optional<QUrl> locationSettings, Launcher &launcher,
                                         QWidget *parent)
    : QWidget(parent), m_launcher(launcher), m_locationSettings(std::move(locationSettings)),
      m_controller(new MoreInformationController(std::move(source), this)),
      m_tipsButton(new IconButton(AppIcon::Lightbulb, 24, 40)), m_stack(new QStackedLayout(this)),
      m_loading(new QWidget(this)), m_content(new QWidget(this)), m_grid(new QGridLayout),
      m_tipsPanel(new TipsPanel(PageTexts::helpContent(), m_content))
{
    setObjectName(QStringLiteral("moreInformationPage"));
    m_tipsButton->setObjectName(QStringLiteral("tipsButton"));
    m_tipsButton->setToolTip(I18n::t(QStringLiteral("tips")));
    m_tipsButton->setAccessibleName(m_tipsButton->toolTip());
    connect(m_tipsButton, &IconButton::clicked, this, &MoreInformationPage::pressTips);

    auto *loadingLayout = new QVBoxLayout(m_loading);
    auto *progress = new QProgressBar(m_loading);
    progress->setObjectName(QStringLiteral("collectingProgress"));
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedWidth(200);
    progress->setAccessibleName(I18n::t(QStringLiteral("wait")));
    loadingLayout->addWidget(progress, 0, Qt::AlignCenter);

    auto *cells = new QWidget;
    auto *cellsLayout = new QVBoxLayout(cells);
    cellsLayout->setContentsMargins(24, 16, 24, 24);
    cellsLayout->addLayout(m_grid);
    cellsLayout->addStretch(1);
    m_grid->setSpacing(kGridSpacing);
    // The cards are created once, from the facts with no data and in the order networkFactCells
    // gives. refresh() later fills in the values by that same index.
    for (const NetworkFactCell &cell : networkFactCells(std::nullopt))
        m_cells << new CardInformation(iconOf(cell.fact), cell.labelKey, cell.value, cells);

    auto *row = new QHBoxLayout(m_content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *scroll = new VerticalScrollArea(cells);
    scroll->scrollableByKeyboard(I18n::t(QStringLiteral("moreInfoTitle")));
    row->addWidget(scroll, 1);
    row->addWidget(m_tipsPanel);
    m_tipsPanel->hide();

    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_content);

    connect(m_controller, &MoreInformationController::changed, this, &MoreInformationPage::refresh);
    // Collected once per visit; the controller goes with the page.
    m_controller->loadNetworkInfo();
    // Called right after loading starts, so the stack shows the busy indicator, or the content at
    // once if the controller has already finished.
    refresh();
}

MoreInformationPage::~MoreInformationPage()
{
    // m_tipsButton is a QPointer, so it becomes null if the title bar has already deleted the
    // button; the delete below then does nothing.
    m_controller->dispose();
    // The title bar owns the button; it goes with the page it belongs to.
    delete m_tipsButton.data();
}

IconButton *MoreInformationPage::tipsButton() const
{
    return m_tipsButton;
}

bool MoreInformationPage::isLoadingShown() const
{
    return m_stack->currentWidget() == m_loading;
}

void MoreInformationPage::refresh()
{
    if (m_controller->isLoading()) {
        m_stack->setCurrentWidget(m_loading);
        return;
    }
    // Facts and cards are paired by index. The loop stops at the shorter list, so an extra fact or
    // card is left alone.
    const QList<NetworkFactCell> facts = networkFactCells(m_controller->networkData());
    for (int i = 0; i < facts.size() && i < m_cells.size(); ++i)
        m_cells[i]->setValue(facts[i].value);
    m_stack->setCurrentWidget(m_content);
    // The grid is placed now that the content is current; a resize while loading may not have
    // changed the column count.
    relayout();
    if (needsLocationService(m_controller->error())) {
        // The flag keeps the notice until the page is shown: if the page is hidden now,
        // showEvent() shows the notice later.
        m_noticePending = true;
        if (isVisible())
            showLocationNotice();
    }
}

void MoreInformationPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_noticePending)
        showLocationNotice();
}

void MoreInformationPage::showLocationNotice()
{
    // Cleared first, so a later showEvent does not open a second bar for the same error.
    m_noticePending = false;
    const QString text = I18n::t(QStringLiteral("enableLocationService"));
    if (!m_locationSettings) {
        MessageBar::open(this, text);
        return;
    }
    // The lambda captures the launcher by reference and the URL by value, not this, so it does not
    // touch the page after the page is gone. The launcher must outlive the bar.
    Launcher &launcher = m_launcher;
    const QUrl settings = *m_locationSettings;
    MessageBar::open(this, text, I18n::t(QStringLiteral("configure")),
                     [&launcher, settings] { launchUrl(launcher, settings); });
}

void MoreInformationPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void MoreInformationPage::relayout()
{
    // Both values are recomputed from the current width. The panel shows only when the page is
    // wide and tips are toggled on.
    m_wide = width() >= NetworkDetailsLayout::kWideBreakpoint;
    const bool panel = m_wide && m_tipsShown;
    m_tipsPanel->setVisible(panel);
    // The grid takes what the panel leaves.
    const int columns = NetworkDetailsLayout::columns(width() - (panel ? TipsPanel::kWidth : 0));
    // An unchanged count skips removing and re-adding every card on each resize. With 7 cards and
    // 3 columns, card 4 goes to row 4/3 = 1 and column 4%3 = 1.
    if (columns == m_columns)
        return;
    m_columns = columns;
    for (CardInformation *cell : m_cells)
        m_grid->removeWidget(cell);
    for (int i = 0; i < m_cells.size(); ++i)
        m_grid->addWidget(m_cells[i], i / columns, i % columns);
    // All four columns are reset, which clears stretch left over from a wider layout; only the
    // columns in use share the width.
    for (int c = 0; c < 4; ++c)
        m_grid->setColumnStretch(c, c < columns ? 1 : 0);
}

void MoreInformationPage::pressTips()
{
    // On a narrow page the panel does not fit, so the help opens in a dialog and the toggle state
    // stays as it is.
    if (!m_wide) {
        showTipsDialog(this, PageTexts::helpContent());
        return;
    }
    m_tipsShown = !m_tipsShown;
    relayout();
}

ShellView MoreInformationPage::view(const ViewContext &context)
{
    // The gap is a fixed 20-pixel spacer that follows the tips button among the title bar actions.
    auto *page = new MoreInformationPage(createPlatformNetworkInfoDataSource(), locationPrivacySettingsUrl(),
                                         context.launcher);
    auto *gap = new QWidget;
    gap->setFixedWidth(20);
    return {I18n::t(QStringLiteral("moreInfoTitle")), page, {page->tipsButton(), gap}};
}
